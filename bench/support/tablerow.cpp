// SPDX-License-Identifier: GPL-3.0-or-later
#include "tablerow.h"

#include "measure.h"

#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>

namespace {

// Turns samples into figures, prints each comparison as a tab-separated row and remembers whether
// one lacked a measurement. The figure makers keep the sample count beside the value, and
// tableRow() relies on it to tell a real zero from nothing measured. The flag here is set by
// tableRow() and never reset, so finish() belongs after the last row.
bool missing = false;

template<typename... Args> std::string printed(const char *format, Args... args)
{
    // snprintf cuts a longer text to 159 characters and still terminates it.
    char out[160];
    std::snprintf(out, sizeof out, format, args...);
    return out;
}

// Enough digits to read a figure, never more.
std::string number(double v)
{
    const double a = std::fabs(v);
    // 123.4 prints as 123, 12.34 as 12.3, 1.234 as 1.23 and 0.1234 as 0.123.
    return printed(a >= 100 ? "%.0f" : a >= 10 ? "%.1f" : a >= 1 ? "%.2f" : "%.3f", v);
}

std::string shown(const Figure &f, const char *unit)
{
    return f.measured() ? number(f.value) + ' ' + unit : std::string("no measurement");
}

std::string count(const Figure &f)
{
    return f.tried > 0 ? printed("%d/%d", f.samples, f.tried) : printed("%d", f.samples);
}

} // namespace

bool Figure::measured() const
{
    return samples > 0 && std::isfinite(value);
}

Figure medianOf(const std::vector<double> &samples, int tried)
{
    return {percentile(samples, 0.5), int(samples.size()), tried};
}

Figure meanOf(const std::vector<double> &samples, int tried)
{
    const double sum = std::accumulate(samples.begin(), samples.end(), 0.0);
    // With no samples the 0 merely avoids a division by zero; the count of 0 marks the figure as
    // unmeasured.
    return {samples.empty() ? 0 : sum / double(samples.size()), int(samples.size()), tried};
}

Figure percentileOf(const std::vector<double> &samples, double p, int tried)
{
    return {percentile(samples, p), int(samples.size()), tried};
}

Figure single(double value, bool taken)
{
    return {value, taken ? 1 : 0, 1};
}

void tableRow(const char *figure, Figure value, const char *unit, const char *reference,
              Figure referenceValue, Aim aim, double bound)
{
    const bool measured = value.measured() && referenceValue.measured();
    missing = missing || !measured;
    const double x = value.value, ref = referenceValue.value;
    // A ratio of times near zero, which the monitor's own offset can push below it, says nothing.
    const double ratio = measured && ref > 0 && x > 0 ? x / ref : NAN;
    bool met = false;
    std::string goal;
    switch (aim) {
    case Aim::RatioAtMost:
        // Multiplying instead of testing the ratio keeps this defined for a reference of 0, where
        // the ratio is shown as "-".
        met = x <= bound * ref;
        goal = "ratio <= " + number(bound);
        break;
    case Aim::ValueAtMost:
        met = x <= bound;
        goal = "<= " + number(bound) + ' ' + unit;
        break;
    case Aim::ExcessAtMost:
        met = x - ref <= bound;
        goal = "<= reference + " + number(bound) + ' ' + unit;
        break;
    }
    // An aim counts as met only when both figures were measured, even for ValueAtMost, which
    // doesn't compare with the reference.
    std::printf("@row\t%s\t%s\t%s: %s\t%s\t%s\t%s, %s\t%s\n", figure, shown(value, unit).c_str(),
                reference, shown(referenceValue, unit).c_str(),
                std::isnan(ratio) ? "-" : printed("%.2f", ratio).c_str(), goal.c_str(),
                count(value).c_str(), count(referenceValue).c_str(),
                measured && met ? "yes" : "NO");
    std::fflush(stdout);
}

int finish()
{
    if (missing)
        std::printf("some figures have no measurement: their rows say so\n");
    std::fflush(stdout);
    return missing ? MissingFigures : 0;
}
