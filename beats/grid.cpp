// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace Beats {

namespace {

// The metre of beats: the most common length of a whole bar, the shorter of two as common.
int metreOf(const QList<Beat> &beats)
{
    if (beats.isEmpty())
        return 0;
    QHash<qsizetype, int> lengths;
    qsizetype previous = -1;
    for (qsizetype i = 0; i < beats.size(); ++i) {
        if (beats[i].inBar != 1)
            continue;
        // Only the distance between two downbeats counts as a bar, so a pickup and an unfinished
        // last bar have no say. Beats numbered 3 1 2 3 1 2 3 1 give two bars of 3.
        if (previous >= 0 && i - previous <= MaxBeatsPerBar)
            ++lengths[i - previous];
        previous = i;
    }
    int best = 0, bestCount = 0;
    // QHash has no fixed order; settling ties by the shorter length makes the result the same on
    // every run.
    for (auto it = lengths.cbegin(); it != lengths.cend(); ++it)
        if (it.value() > bestCount || (it.value() == bestCount && it.key() < best)) {
            best = int(it.key());
            bestCount = it.value();
        }
    if (best > 0)
        return best;
    int highest = 1;
    for (const Beat &b : beats)
        highest = std::max(highest, b.inBar);
    return highest;
}

} // namespace

// m_beats must stay declared before m_beatsPerBar, since metreOf() reads it during initialisation.
// The phrase starts come last because phraseInBars() needs the metre.
Grid::Grid(QList<Beat> beats)
    : m_beats(std::move(beats))
    , m_beatsPerBar(metreOf(m_beats))
{
    if (m_beats.isEmpty())
        return;
    QList<qsizetype> downbeats;
    for (qsizetype i = 0; i < m_beats.size(); ++i)
        if (m_beats[i].inBar == 1)
            downbeats.append(i);
    if (downbeats.isEmpty()) {
        // A grid without a downbeat: phrases of eight beats from its first beat.
        for (qsizetype i = 0; i < m_beats.size(); i += CountsPerPhrase)
            m_phraseStarts.append(i);
        return;
    }
    const bool inBars = phraseInBars();
    qsizetype k = 0;
    while (k < downbeats.size()) {
        const qsizetype start = downbeats[k];
        m_phraseStarts.append(start);
        if (inBars) {
            k += CountsPerPhrase;
        } else {
            // Skips the downbeats within eight beats of this start. Downbeats at 0, 4, 8 give
            // phrases at 0 and 8; at 0, 4, 9 the first phrase is stretched to nine beats.
            while (k < downbeats.size() && downbeats[k] < start + CountsPerPhrase)
                ++k;
        }
    }
}

double Grid::tempo() const
{
    if (m_beats.size() < 2)
        return 0;
    const double span = m_beats.last().time - m_beats.first().time;
    // Beats are one more than the intervals between them: three beats at 0, 0.5 and 1 s are two
    // intervals in one second, thus 120.
    return span > 0 ? 60.0 * double(m_beats.size() - 1) / span : 0;
}

qsizetype Grid::beatAt(double time) const
{
    // Finds the first beat later than time and steps back one, which gives -1 before the first
    // beat and in an empty grid.
    const auto it = std::upper_bound(m_beats.cbegin(), m_beats.cend(), time,
                                     [](double t, const Beat &b) { return t < b.time; });
    return qsizetype(it - m_beats.cbegin()) - 1;
}

qsizetype Grid::firstDownbeat() const
{
    for (qsizetype i = 0; i < m_beats.size(); ++i)
        if (m_beats[i].inBar == 1)
            return i;
    return 0;
}

int Grid::phraseOfBeat(qsizetype b) const
{
    const auto it = std::upper_bound(m_phraseStarts.cbegin(), m_phraseStarts.cend(), b);
    return int(it - m_phraseStarts.cbegin()) - 1;
}

Count Grid::countAt(double time) const
{
    const qsizetype b = beatAt(time);
    // NaN needs its own test: no beat compares as later than it, so beatAt() would answer with the
    // last beat.
    if (b < 0 || std::isnan(time))
        return {};
    const Beat &last = m_beats.last();
    // With a single beat the period is 0; the test for time past the beat still lets the count
    // show at that exact moment.
    if (b == m_beats.size() - 1 && time > last.time && time >= last.time + periodAt(last.time))
        return {};
    const int metre = std::max(1, m_beatsPerBar);
    const bool inBars = phraseInBars();
    Count c;
    c.beat = m_beats[b].inBar;
    c.phrase = phraseOfBeat(b);
    if (c.phrase < 0) {
        // A pickup, counted back from the first phrase.
        const qsizetype before = m_phraseStarts.first() - b;
        if (inBars) {
            c.count = c.bar = CountsPerPhrase;
        } else {
            // The beat just before the first phrase is 8, the one before it 7; a ninth beat back
            // starts again at 8. In bars of four, count 7 falls in bar (7 - 1) / 4 + 1 = 2.
            c.count = CountsPerPhrase - int((before - 1) % CountsPerPhrase);
            c.bar = (c.count - 1) / metre + 1;
        }
        return c;
    }
    const qsizetype start = m_phraseStarts[c.phrase];
    if (inBars) {
        c.bar = 1;
        for (qsizetype i = start + 1; i <= b; ++i)
            if (m_beats[i].inBar == 1)
                ++c.bar;
        c.count = c.bar;
    } else {
        c.count = int(b - start + 1);
        c.bar = (c.count - 1) / metre + 1;
    }
    return c;
}

int Grid::phraseAt(double time) const
{
    const Count c = countAt(time);
    return c.valid() ? c.phrase : -1;
}

std::optional<double> Grid::phraseStart(int k) const
{
    if (k < 0 || k >= m_phraseStarts.size())
        return std::nullopt;
    return m_beats[m_phraseStarts[k]].time;
}

std::optional<double> Grid::previousPhraseStart(double time) const
{
    // The phrase of the beat before the nearness, and that phrase's start if it is before it.
    const double limit = time - periodAt(time) / 4;
    // Takes the last beat strictly before the limit. With beats every 0.5 s and phrases at 0 and 4
    // s, time 4.1 gives the limit 3.975 and goes back to 0, while 4.2 gives 4.075 and returns 4.
    qsizetype b = beatAt(limit);
    if (b >= 0 && !(m_beats[b].time < limit))
        --b;
    if (b < 0)
        return std::nullopt;
    const int k = phraseOfBeat(b);
    return k < 0 ? std::nullopt : std::optional<double>(m_beats[m_phraseStarts[k]].time);
}

std::optional<double> Grid::nextPhraseStart(double time) const
{
    const double limit = time + periodAt(time) / 4;
    // Before the first phrase phraseOfBeat() gives -1, so the next one is phrase 0; after the last
    // phrase, phraseStart() finds the index out of range and returns nothing.
    const int k = phraseOfBeat(beatAt(limit)) + 1;
    return phraseStart(k);
}

std::optional<double> Grid::nearestDownbeat(double time) const
{
    const double reach = periodAt(time);
    std::optional<double> best;
    for (qsizetype i = std::max<qsizetype>(0, beatAt(time - reach)); i < m_beats.size(); ++i) {
        const Beat &b = m_beats[i];
        if (b.inBar != 1)
            continue;
        const double d = std::abs(b.time - time);
        // The strict comparison keeps the earlier of two downbeats equally far away.
        if (d <= reach && (!best || d < std::abs(*best - time)))
            best = b.time;
        if (b.time > time + reach)
            break;
    }
    return best;
}

double Grid::periodAt(double time) const
{
    const qsizetype n = m_beats.size();
    if (n < 2)
        return 0;
    const qsizetype b = std::clamp<qsizetype>(beatAt(time), 0, n - 1);
    // Intervals lo to hi run from two before the beat to one after it: for beat 5 they span beats
    // 3 to 7, four intervals. Near either end there are fewer, and the divisor follows.
    const qsizetype lo = std::max<qsizetype>(0, b - 2);
    const qsizetype hi = std::min<qsizetype>(n - 2, b + 1);
    if (hi < lo)
        return 0;
    return (m_beats[hi + 1].time - m_beats[lo].time) / double(hi - lo + 1);
}

Grid Grid::scaled(int percent) const
{
    QList<Beat> out;
    out.reserve(m_beats.size());
    for (const Beat &b : m_beats) {
        const double t = b.time * 100.0 / percent;
        // Beats a rounding apart could meet: the grid stays ascending.
        if (out.isEmpty() || t > out.last().time)
            out.append({t, b.inBar});
    }
    return Grid(std::move(out));
}

QList<Beat> Grid::numbered(QList<Beat> beats, qsizetype first, int metre)
{
    // In C++ the remainder of a negative number is negative, hence the second step. With first 2
    // and metre 4, beat 0 gives -2, then 2, and is numbered 3: the pickup counts 3, 4 before the
    // 1. metre must be positive.
    for (qsizetype i = 0; i < beats.size(); ++i)
        beats[i].inBar = int(((i - first) % metre + metre) % metre) + 1;
    return beats;
}

Grid Grid::doubled() const
{
    if (m_beats.isEmpty())
        return {};
    QList<Beat> out;
    out.reserve(2 * m_beats.size());
    for (qsizetype i = 0; i < m_beats.size(); ++i) {
        out.append(m_beats[i]);
        if (i + 1 == m_beats.size())
            break;
        // Beats a rounding apart have no time between them.
        const double between = (m_beats[i].time + m_beats[i + 1].time) / 2;
        // The 1 is only a filler: numbered() gives each beat its place afterwards.
        if (between > m_beats[i].time && between < m_beats[i + 1].time)
            out.append({between, 1});
    }
    return Grid(numbered(std::move(out), 2 * firstDownbeat(), m_beatsPerBar));
}

Grid Grid::halved() const
{
    if (m_beats.isEmpty())
        return {};
    const qsizetype first = firstDownbeat();
    QList<Beat> out;
    // Starting at the parity of the first downbeat keeps that beat: if it is at index 3, beats 1,
    // 3, 5 stay and it moves to index 3 / 2 = 1.
    for (qsizetype i = first % 2; i < m_beats.size(); i += 2)
        out.append(m_beats[i]);
    return Grid(numbered(std::move(out), first / 2, m_beatsPerBar));
}

Grid Grid::withMetre(int beatsPerBar) const
{
    if (m_beats.isEmpty())
        return {};
    // The clamp keeps the metre within 1 to 12, so numbered() does not divide by zero and the beat
    // numbers stay in the range the parser accepts.
    return Grid(numbered(m_beats, firstDownbeat(), std::clamp(beatsPerBar, 1, MaxBeatsPerBar)));
}

} // namespace Beats
