// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

#include <optional>

namespace Beats {

// One beat: when it sounds, in seconds of the WAV file as it plays at 100 %, and which beat of
// its bar it is (1 on the downbeat, at most MaxBeatsPerBar).
struct Beat
{
    double time = 0;
    int inBar = 1;

    friend bool operator==(const Beat &, const Beat &) = default;
};

inline constexpr int MaxBeatsPerBar = 12;
// A phrase is eight counts: eight beats when a bar's beats divide eight (bars of 1, 2, 4 or 8),
// else eight bars (a waltz's phrase is eight bars of three, counted "1 2 3, 2 2 3, ... 8 2 3").
inline constexpr int CountsPerPhrase = 8;

// What the counter shows at a moment of the music.
struct Count
{
    int count = 0; // 1..8: the beat of the phrase, or the bar of the phrase when the phrase is in
                   // bars; past 8 only in a phrase stretched by an irregular bar of a file made
                   // elsewhere
    int bar = 0; // the bar of the phrase (1..8 in a phrase of bars, 1..2 in one of eight beats in
                 // bars of four); a pickup's bar is the one that ends a phrase
    int beat = 0; // the beat of its bar, 1..12
    int phrase = -1; // which phrase, 0 for the first; -1 for the pickup beats before it
    bool valid() const { return count > 0; }

    friend bool operator==(const Count &, const Count &) = default;
};

// A beat grid: beats in ascending time, each with its place in the bar. Bars begin at the beats
// numbered 1; phrases begin at a downbeat, the first at the first downbeat, each next one at the
// first downbeat eight counts on (eight beats, or eight bars, as CountsPerPhrase says). With
// regular bars that is exactly eight counts; a longer bar of a file made elsewhere stretches its
// phrase to the next downbeat. The beats before the first downbeat are a pickup: counted back
// from it ("7, 8" for two beats), in no phrase. A grid without any downbeat has phrases of eight
// beats from its first beat.
//
// Times are the music's own seconds; a variant at P % has its own grid, scaled(P).
// Queries are binary searches and never fail: a time outside the grid gives an empty answer.
class Grid
{
public:
    Grid() = default;
    // The beats must ascend in time and number 1..MaxBeatsPerBar (the file reader checks that).
    explicit Grid(QList<Beat> beats);

    const QList<Beat> &beats() const { return m_beats; }
    bool isEmpty() const { return m_beats.isEmpty(); }
    qsizetype size() const { return m_beats.size(); }

    // The metre: the length most whole bars have (the shorter of two as common); with no whole
    // bar, the highest beat number there is; 0 for an empty grid.
    int beatsPerBar() const { return m_beatsPerBar; }
    // Whether a phrase is eight bars (the metre does not divide eight) rather than eight beats.
    bool phraseInBars() const { return m_beatsPerBar > 0 && CountsPerPhrase % m_beatsPerBar != 0; }
    // The mean tempo in beats a minute, over the whole grid; 0 with fewer than two beats.
    double tempo() const;

    // The index of the last beat at or before time; -1 before the first.
    qsizetype beatAt(double time) const;
    // The count shown at time: invalid before the first beat and from one beat after the last.
    Count countAt(double time) const;
    // Which phrase time is in (0 for the first); -1 before the first phrase or after the grid.
    int phraseAt(double time) const;
    int phraseCount() const { return int(m_phraseStarts.size()); }
    // When phrase k begins; nothing for a phrase the grid does not have.
    std::optional<double> phraseStart(int k) const;
    // The phrase start before / after time, for stepping by phrase. A phrase start less than a
    // quarter of a beat from time counts as time itself (a start point kept in whole percent or
    // milliseconds lands near a phrase start, not on it), so each press moves one phrase.
    std::optional<double> previousPhraseStart(double time) const;
    std::optional<double> nextPhraseStart(double time) const;
    // The downbeat nearest time, when it is at most one beat away (the beat period there); the
    // earlier of two at the same distance.
    std::optional<double> nearestDownbeat(double time) const;
    // The beat period in seconds around time: the mean of the (at most four) beat intervals
    // around the beat at time, for a count-in at the music's own tempo; 0 with fewer than two
    // beats.
    double periodAt(double time) const;

    // The grid of a variant rendered at percent % of this music's tempo: every time × 100 /
    // percent. percent must be positive.
    Grid scaled(int percent) const;
    // "Tempo double": a beat inserted midway between each two, numbered anew in the same metre
    // from the first downbeat (whose place stays a downbeat; a pickup, now twice as many beats,
    // may hold a downbeat of its own). doubled() then halved() gives the beats back, and their
    // numbers too when the grid begins on its downbeat.
    Grid doubled() const;
    // "Tempo moitié": every other beat dropped, counted from the first downbeat, so that the
    // downbeats that stay are the first one and every second bar's after it; numbered anew in
    // the same metre from the first downbeat.
    Grid halved() const;
    // "Mesure à N temps": the beats kept, numbered 1..beatsPerBar from the first downbeat (the
    // first beat when there is none); the pickup before it counted back.
    Grid withMetre(int beatsPerBar) const;

    friend bool operator==(const Grid &a, const Grid &b) { return a.m_beats == b.m_beats; }

private:
    // The beats numbered in metre from the beat at index first, which becomes a downbeat.
    static QList<Beat> numbered(QList<Beat> beats, qsizetype first, int metre);
    qsizetype firstDownbeat() const;
    // The index in m_phraseStarts of the last phrase starting at or before beat index b; -1.
    int phraseOfBeat(qsizetype b) const;

    QList<Beat> m_beats;
    QList<qsizetype> m_phraseStarts; // beat indexes
    int m_beatsPerBar = 0;
};

} // namespace Beats
