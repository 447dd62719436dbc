#include "tablerow.h"

#include <cmath>
#include <cstdio>

namespace {

// Enough digits to read a figure, never more.
const char *format(double v)
{
    const double a = std::fabs(v);
    return a >= 100 ? "%.0f" : a >= 10 ? "%.1f" : a >= 1 ? "%.2f" : "%.3f";
}

} // namespace

void tableRow(const char *figure, double value, const char *unit, const char *reference,
              double referenceValue, Aim aim, double bound)
{
    // A ratio of times near zero, which the monitor's own offset can push below it, says nothing.
    const double ratio = referenceValue > 0 && value > 0 ? value / referenceValue : NAN;
    bool met = false;
    char v[64], r[64], b[64], q[32], goal[128];
    std::snprintf(v, sizeof v, format(value), value);
    std::snprintf(r, sizeof r, format(referenceValue), referenceValue);
    std::snprintf(b, sizeof b, format(bound), bound);
    std::snprintf(q, sizeof q, std::isnan(ratio) ? "-" : "%.2f", ratio);
    switch (aim) {
    case Aim::RatioAtMost:
        met = value <= bound * referenceValue;
        std::snprintf(goal, sizeof goal, "ratio <= %s", b);
        break;
    case Aim::ValueAtMost:
        met = value <= bound;
        std::snprintf(goal, sizeof goal, "<= %s %s", b, unit);
        break;
    case Aim::ExcessAtMost:
        met = value - referenceValue <= bound;
        std::snprintf(goal, sizeof goal, "<= reference + %s %s", b, unit);
        break;
    }
    std::printf("@row\t%s\t%s %s\t%s: %s %s\t%s\t%s\t%s\n", figure, v, unit, reference, r, unit, q,
                goal, met ? "yes" : "NO");
    std::fflush(stdout);
}
