// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Beats {

// The tempi a grid may have, in beats a minute: outside them a beat is not found rather than
// guessed (a tracker's octave error lands there first).
inline constexpr int MinTempo = 40;
inline constexpr int MaxTempo = 240;

inline bool isTempoInRange(double bpm)
{
    return bpm >= MinTempo && bpm <= MaxTempo;
}

// The most beats a grid holds: 24 hours at the highest tempo. A beat file or a tapped line
// longer than that is no music.
inline constexpr int MaxBeats = 24 * 60 * MaxTempo;

} // namespace Beats
