// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "measurement.h"

#include <optional>

namespace Loudness {

inline constexpr double DefaultTargetLufs = -16;
// The true peak a gain never takes a music over when its levels are matched.
inline constexpr double PeakCeilingDbtp = -1;
// An item's own gain, on top of the matching.
inline constexpr double MinOwnGainDb = -20;
inline constexpr double MaxOwnGainDb = 10;

struct GainSettings
{
    bool matched = false; // the plan's "niveaux égalisés"
    double targetLufs = DefaultTargetLufs;
    double ownGainDb = 0; // clamped to MinOwnGainDb..MaxOwnGainDb
    bool operator==(const GainSettings &) const = default;
};

// The gain in dB that the player applies to a music measured as measurement (nullopt: not
// measured yet):
// - matched, with a loudness: target − loudness + own gain, lowered as far as it takes for the
//   true peak to stay at or below -1 dBTP (even below 0 dB, for a music that peaks above it);
// - otherwise (not matched, silence, not measured): the own gain alone, which never raises the
//   true peak above -1 dBTP either, but never lowers the music below its own level for it
//   (a music that already peaks above -1 dBTP plays as it is at an own gain of 0 or more).
// A target that is not a finite number counts as the default; an own gain that is not one as 0.
double gainDb(const std::optional<Measurement> &measurement, const GainSettings &settings);

// The factor a gain in dB multiplies the samples by.
double linearGain(double db);

} // namespace Loudness
