// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/playback.h"

#include "plan/seconds.h"

namespace Plan {

// Fits an item's start, stop and fade to the real length of its music, with a French warning for a
// time that cannot hold. The start is settled first, since the stop and then the fade are measured
// from it.
Playback playback(const Item &item, qint64 lengthMs)
{
    Playback out;
    if (lengthMs <= 0)
        return out;
    const QString length = secondsText(lengthMs);
    qint64 start = qMax(0, item.startMs);
    if (start >= lengthMs) {
        out.warnings << QStringLiteral("Le début (%1) est après la fin de la musique (%2) : "
                                       "le morceau part du début.")
                            .arg(secondsText(start), length);
        // The stop is then compared with 0: in 60 s of music, start 90 s and stop 40 s still stop
        // at 40 s.
        start = 0;
    }
    qint64 stop = item.stopMs;
    if (stop > lengthMs) {
        out.warnings << QStringLiteral("L'arrêt (%1) est après la fin de la musique (%2) : "
                                       "le morceau joue jusqu'à la fin.")
                            .arg(secondsText(stop), length);
        stop = -1;
    } else if (stop == lengthMs) {
        // Same as playing to the end, so no warning and no fade.
        stop = -1;
    } else if (stop >= 0 && stop <= start) {
        out.warnings << QStringLiteral("L'arrêt (%1) n'est pas après le début (%2) : "
                                       "le morceau joue jusqu'à la fin.")
                            .arg(secondsText(stop), secondsText(start));
        stop = -1;
    }
    out.startMs = int(start);
    if (stop >= 0) {
        out.stopMs = int(stop);
        const qint64 fade = item.fadeMs >= 0 ? item.fadeMs : DefaultFadeMs;
        // Never longer than the part played: 10 s to 12 s cuts the default 3000 ms to 2000.
        out.fadeMs = int(qMin(fade, stop - start));
    }
    return out;
}

} // namespace Plan
