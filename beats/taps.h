// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "grid.h"

#include <QList>
#include <QString>

namespace Beats {

// The grid set by tapping: the teacher taps Temps on the beats for a few bars, the first tap on
// a downbeat ("1"). Taps are music seconds (as the position reads at 100 %), ascending.
//
// The taps give the beat period (a least-squares line through them) and where "1" is (the first
// tap). The grid then follows the found beats wherever they agree with the taps, so that the
// music's own small tempo changes stay: when the found grid's period near the taps is the tapped
// one, twice it or half of it (within 15 %), its beats are taken at the tapped level, in the
// phase the taps are on — its own beats or the midpoints between them (the grid half a beat
// out); halved, every other beat or the others. The phase with at least three taps in four
// within a quarter of a beat of its beats is the grid, numbered in metre from the beat nearest
// the first tap. Otherwise (no grid found, or none that agrees) the grid is the tapped line
// itself, extended over the whole music.
struct TapGrid
{
    Grid grid; // empty when the taps cannot make one
    QString reason; // why not, in French, for the window's notice
};

inline constexpr int MinTaps = 4;

// beatsPerBar: the metre to number in (the found grid's, or 4 when there is none);
// musicSeconds: the music's length, over which a tapped line is extended.
TapGrid gridFromTaps(const QList<double> &taps, const Grid &found, double musicSeconds,
                     int beatsPerBar);
// The same from positions in milliseconds, as the presses of Temps are kept (one play's presses,
// in the order made).
TapGrid gridFromTapsMs(const QList<int> &tapsMs, const Grid &found, double musicSeconds,
                       int beatsPerBar);

} // namespace Beats
