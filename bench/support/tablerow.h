// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// One row of the performance table that scripts/bench.sh gathers from every benchmark: a line
// that begins with "@row" and holds tab-separated fields, beside the benchmark's own prose.

enum class Aim {
    RatioAtMost, // the value divided by the reference is at most the bound
    ValueAtMost, // the value itself is at most the bound, in its own unit
    ExcessAtMost, // the value exceeds the reference by at most the bound, in their unit
};

// A measured figure and what it rests on: samples taken of those tried. A figure with no sample
// was not measured, whatever its value says.
struct Figure
{
    double value = 0;
    int samples = 0;
    int tried = 0;

    bool measured() const;
};

// The median of the samples taken in `tried` attempts (a round that heard nothing, say, adds
// none).
Figure medianOf(const std::vector<double> &samples, int tried);
// The mean of the samples: for rates (CPU per second) measured in equal spans, where a span
// that costs more must count.
Figure meanOf(const std::vector<double> &samples, int tried);
// The p-th fraction (0..1) of the samples.
Figure percentileOf(const std::vector<double> &samples, double p, int tried);
// One measurement that either was taken or was not.
Figure single(double value, bool taken);

// figure: what was measured; unit: of value and reference alike ("ms", "MB", ...);
// reference: what the value is set against, measured in the same run. When either has no
// sample, the row says "no measurement", the aim is not met, and finish() reports it.
void tableRow(const char *figure, Figure value, const char *unit, const char *reference,
              Figure referenceValue, Aim aim, double bound);

// The benchmark's exit status: 0, or MissingFigures when a row had no measurement.
constexpr int MissingFigures = 3;
int finish();
