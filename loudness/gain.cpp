// SPDX-License-Identifier: GPL-3.0-or-later
#include "gain.h"

#include <algorithm>
#include <cmath>

namespace Loudness {

double gainDb(const std::optional<Measurement> &measurement, const GainSettings &settings)
{
    // Tested before the clamp, because a NaN would pass through std::clamp unchanged.
    const double own = std::isfinite(settings.ownGainDb)
        ? std::clamp(settings.ownGainDb, MinOwnGainDb, MaxOwnGainDb)
        : 0.0;
    const double target =
        std::isfinite(settings.targetLufs) ? settings.targetLufs : DefaultTargetLufs;
    // Digital silence, or not measured yet: nothing a gain could clip.
    const double headroom = measurement && std::isfinite(measurement->truePeakDbtp)
        ? PeakCeilingDbtp - measurement->truePeakDbtp
        : HUGE_VAL;
    // With a target of -16, a loudness of -20 and a peak of -3, matching asks for +4 dB but the
    // headroom is 2, so the gain is 2.
    if (settings.matched && measurement && measurement->measurable())
        return std::min(target - measurement->integratedLufs + own, headroom);
    // For a peak of +0.5 the headroom of -1.5 counts as 0: an own gain of 5 gives 0, one of -4
    // stays -4.
    return std::min(own, std::max(headroom, 0.0));
}

double linearGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

} // namespace Loudness
