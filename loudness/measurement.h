// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <limits>

namespace Loudness {

// The EBU R 128 figures of one music, as libebur128 measures them.
struct Measurement
{
    // Integrated loudness in LUFS. -inf when nothing passes the gates: silence, a music quieter
    // than -70 LUFS throughout, or one shorter than a 400 ms block.
    double integratedLufs = -std::numeric_limits<double>::infinity();
    // The largest true peak of the channels, in dBTP; -inf for digital silence.
    double truePeakDbtp = -std::numeric_limits<double>::infinity();

    // Whether the loudness can be brought to a target: a music without one keeps its level.
    bool measurable() const { return std::isfinite(integratedLufs); }
    bool operator==(const Measurement &) const = default;
};

} // namespace Loudness
