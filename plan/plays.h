// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plan/planitem.h"
#include "plan/playback.h"

#include <audio/mediaplayer.h>

#include <QString>

#include <optional>

namespace Beats {
class Grid;
}

namespace Plan {

// An item's repeat in the music's own time: [fromMs, toMs) with the player's count of passes
// after the first (-1: until the next GO), as Audio::PlayOptions takes it.
struct RepeatSpan
{
    int fromMs = 0;
    int toMs = 0;
    int moreTimes = 0;
    bool operator==(const RepeatSpan &) const = default;
};

// The eight-counts from..to (1-based) of a music with that beat grid, played times times in
// all (0: until the next GO): from the start of phrase from to the start of phrase to + 1, or
// the music's end (lengthMs) after the last phrase. Nothing, and why in French, for a music
// without a grid or phrases the grid does not have.
std::optional<RepeatSpan> repeatSpan(int from, int to, int times, const Beats::Grid &grid,
                                     int lengthMs, QString *why = nullptr);

// What an item's play is: its start, stop and fade (playback), its tempo (100 when it names
// none), its gain in dB and its repeat when it has one.
Audio::PlayOptions playOptions(const Item &item, const Playback &playback, double gainDb,
                               const std::optional<RepeatSpan> &repeat);

// The item's tempo to play at: its own, 100 when it names none.
inline int tempoOf(const Item &item)
{
    return item.tempo >= MinimumTempo && item.tempo <= MaximumTempo ? item.tempo : 100;
}

} // namespace Plan
