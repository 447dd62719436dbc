// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/plays.h"

#include <beats/grid.h>

#include <cmath>

namespace Plan {

std::optional<RepeatSpan> repeatSpan(int from, int to, int times, const Beats::Grid &grid,
                                     int lengthMs, QString *why)
{
    const auto refuse = [why](const QString &text) -> std::optional<RepeatSpan> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (grid.phraseCount() == 0)
        return refuse(QStringLiteral("la musique n'a pas de grille de temps (aucun huit-temps "
                                     "connu)"));
    if (from < 1 || to < from || to > grid.phraseCount())
        return refuse(QStringLiteral("la musique n'a que %1 huit-temps").arg(grid.phraseCount()));
    const int fromMs = int(std::lround(*grid.phraseStart(from - 1) * 1000));
    const std::optional<double> after = grid.phraseStart(to);
    const int toMs = after ? int(std::lround(*after * 1000)) : lengthMs;
    if (toMs <= fromMs || (lengthMs > 0 && fromMs >= lengthMs))
        return refuse(QStringLiteral("les huit-temps %1 à %2 sont après la fin de la musique")
                          .arg(from)
                          .arg(to));
    return RepeatSpan{fromMs, toMs, times == 0 ? -1 : times - 1};
}

Audio::PlayOptions playOptions(const Item &item, const Playback &playback, double gainDb,
                               const std::optional<RepeatSpan> &repeat)
{
    Audio::PlayOptions options;
    options.startMs = playback.startMs;
    options.stopMs = playback.stopMs;
    options.fadeMs = playback.stopMs >= 0 ? playback.fadeMs : 0;
    options.gainDb = gainDb;
    options.tempo = tempoOf(item);
    if (repeat && repeat->moreTimes != 0) {
        options.repeatFromMs = repeat->fromMs;
        options.repeatToMs = repeat->toMs;
        options.repeatTimes = repeat->moreTimes;
    }
    return options;
}

} // namespace Plan
