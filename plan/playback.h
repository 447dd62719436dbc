// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plan/planitem.h"

#include <QStringList>

namespace Plan {

// What is played of an item once its music's length is known.
struct Playback
{
    int startMs = 0; // where the play starts
    int stopMs = -1; // where the fade ends and silence starts, -1: plays to the music's end
    int fadeMs = 0; // the fade that ends at stopMs (0 when it plays to the end)
    QStringList warnings; // French, one per value taken by a rule
    bool operator==(const Playback &) const = default;
};

// The rules, for a music of lengthMs:
// - a start at or beyond the end: the item plays from the start of the music (warning);
// - a stop beyond the end: the item plays to the end (warning); a stop at the end, quietly;
// - a stop at or before the start: the item plays to the end (warning);
// - the fade is the item's own, else DefaultFadeMs, and at most the time from start to stop;
// - a length of 0 or less (an empty or unknown music): start 0, to the end, no warning.
Playback playback(const Item &item, qint64 lengthMs);

} // namespace Plan
