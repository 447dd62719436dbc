#pragma once

// One row of the performance table that scripts/bench.sh gathers from every benchmark: a line
// that begins with "@row" and holds tab-separated fields, beside the benchmark's own prose.

enum class Aim {
    RatioAtMost, // the value divided by the reference is at most the bound
    ValueAtMost, // the value itself is at most the bound, in its own unit
    ExcessAtMost, // the value exceeds the reference by at most the bound, in their unit
};

// figure: what was measured; unit: of value and reference alike ("ms", "MB", ...);
// reference: what the value is set against, measured in the same run.
void tableRow(const char *figure, double value, const char *unit, const char *reference,
              double referenceValue, Aim aim, double bound);
