// SPDX-License-Identifier: GPL-3.0-or-later
#include "taps.h"

#include "tempo.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace Beats {

namespace {

QList<double> timesOf(const Grid &grid)
{
    QList<double> times;
    for (const Beat &b : grid.beats())
        times.append(b.time);
    return times;
}

// N times give N - 1 midpoints, and fewer than two give none.
QList<double> midpointsOf(const QList<double> &times)
{
    QList<double> between;
    for (qsizetype i = 1; i < times.size(); ++i)
        between.append((times[i - 1] + times[i]) / 2);
    return between;
}

// The found grid's beats at the tapped level, in its two phases: its own beats and the
// midpoints between them (or, halved, every other beat and the others); nothing when its period
// near the taps is none of the three.
std::optional<std::pair<QList<double>, QList<double>>> atTappedLevel(const Grid &found, double at,
                                                                     double period)
{
    // Above 1 the found beats are slower than the taps: beats 1 s apart under taps 0.5 s apart
    // give 2. The three bands do not overlap, so their order does not matter.
    const double ratio = found.periodAt(at) / period;
    if (ratio > 0.85 && ratio < 1.18) {
        const QList<double> own = timesOf(found);
        return std::pair(own, midpointsOf(own));
    }
    if (ratio > 1.7 && ratio < 2.35) {
        const QList<double> own = timesOf(found.doubled());
        return std::pair(own, midpointsOf(own));
    }
    if (ratio > 0.42 && ratio < 0.59) {
        const QList<double> all = timesOf(found);
        QList<double> even, odd;
        for (qsizetype i = 0; i < all.size(); ++i)
            (i % 2 ? odd : even).append(all[i]);
        return std::pair(even, odd);
    }
    return std::nullopt;
}

// How many taps lie within a quarter of a beat of one of the (ascending) times.
int tapsOn(const QList<double> &taps, const QList<double> &times, double period)
{
    int on = 0;
    for (const double tap : taps) {
        // The nearest time is either the first one not before the tap or the one just before that.
        // Without any times the distance stays infinite and the tap is not counted.
        const auto it = std::lower_bound(times.cbegin(), times.cend(), tap);
        double d = INFINITY;
        if (it != times.cend())
            d = *it - tap;
        if (it != times.cbegin())
            d = std::min(d, tap - *(it - 1));
        if (d <= period / 4)
            ++on;
    }
    return on;
}

Grid numberedFrom(const QList<double> &times, double firstTap, int metre)
{
    // The beat nearest the first tap becomes "1"; of two equally near, the earlier wins.
    qsizetype first = 0;
    for (qsizetype i = 1; i < times.size(); ++i)
        if (std::abs(times[i] - firstTap) < std::abs(times[first] - firstTap))
            first = i;
    QList<Beat> beats;
    beats.reserve(times.size());
    // Adding metre before the second remainder keeps beats ahead of "1" positive: the one just
    // before it, in a metre of 4, gives (-1 + 4) % 4 + 1 = 4.
    for (qsizetype i = 0; i < times.size(); ++i)
        beats.append({times[i], int(((i - first) % metre + metre) % metre) + 1});
    return Grid(std::move(beats));
}

} // namespace

TapGrid gridFromTaps(const QList<double> &taps, const Grid &found, double musicSeconds,
                     int beatsPerBar)
{
    // This also ensures that there are intervals to take a median of, and that the line's divisor
    // below is not zero.
    if (taps.size() < MinTaps)
        return {{}, QStringLiteral("tapez au moins %1 temps").arg(MinTaps)};
    QList<double> intervals;
    for (qsizetype i = 1; i < taps.size(); ++i)
        intervals.append(taps[i] - taps[i - 1]);
    QList<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    // With a median of 0.5 s each interval must lie between 0.35 and 0.65 s, so a missed beat is
    // refused. Repeated or descending taps fail too, as no interval can satisfy both bounds when
    // the median is zero or negative.
    for (const double d : intervals)
        if (!(d > 0.7 * median && d < 1.3 * median))
            return {{}, QStringLiteral("temps tapés trop irréguliers")};

    // The least-squares line through the taps, one beat apart: time = a + period × index.
    const double n = double(taps.size());
    double si = 0, st = 0, sii = 0, sit = 0;
    for (qsizetype i = 0; i < taps.size(); ++i) {
        si += double(i);
        st += taps[i];
        sii += double(i) * double(i);
        sit += double(i) * taps[i];
    }
    // Taps at 1.0, 1.5, 2.0 and 2.5 s give (4 × 13 - 6 × 7) / (4 × 14 - 36) = 0.5 s, and a = (7 -
    // 0.5 × 6) / 4 = 1.0 s.
    const double period = (n * sit - si * st) / (n * sii - si * si);
    const double a = (st - period * si) / n;
    if (!(period > 0) || !isTempoInRange(60.0 / period))
        return {{},
                QStringLiteral("tempo tapé hors de %1 à %2 battements par minute")
                    .arg(MinTempo)
                    .arg(MaxTempo)};
    // At least 1, because the numbering takes remainders by it.
    const int metre = std::clamp(beatsPerBar, 1, MaxBeatsPerBar);

    if (const auto phases = atTappedLevel(found, taps.first(), period)) {
        const int onFirst = tapsOn(taps, phases->first, period);
        const int onSecond = tapsOn(taps, phases->second, period);
        // On a tie the first phase wins.
        const QList<double> &best = onFirst >= onSecond ? phases->first : phases->second;
        // In whole numbers, three quarters of the taps: 6 of 8 are enough, while 5 fall through to
        // the tapped line.
        if (4 * std::max(onFirst, onSecond) >= 3 * taps.size())
            return {numberedFrom(best, taps.first(), metre), {}};
    }

    QList<double> times;
    // Steps the line back by whole periods to its first beat at or after 0: a = 1.3 with a period
    // of 0.5 starts at 0.3.
    const double first = a - period * std::floor(a / period);
    // Each time is computed from its index, so rounding errors do not add up over a long piece.
    for (qsizetype k = 0; first + double(k) * period < musicSeconds && k < MaxBeats; ++k)
        times.append(first + double(k) * period);
    if (times.isEmpty())
        return {{}, QStringLiteral("temps tapés après la fin de la musique")};
    // Numbered from a, the line's own place for the first tap, so that one early or late tap does
    // not move "1" to a neighbouring beat.
    return {numberedFrom(times, a, metre), {}};
}

TapGrid gridFromTapsMs(const QList<int> &tapsMs, const Grid &found, double musicSeconds,
                       int beatsPerBar)
{
    QList<double> taps;
    taps.reserve(tapsMs.size());
    // Dividing by 1000.0 keeps the milliseconds: 1234 becomes 1.234 s.
    for (const int ms : tapsMs)
        taps.append(ms / 1000.0);
    return gridFromTaps(taps, found, musicSeconds, beatsPerBar);
}

} // namespace Beats
