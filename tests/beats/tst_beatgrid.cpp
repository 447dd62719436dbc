// SPDX-License-Identifier: GPL-3.0-or-later
// The beat grid's counts, phrases and steps, its corrections and the grid set by tapping, on
// small grids written out beat by beat.
#include "beats/grid.h"
#include "beats/taps.h"

#include <QTest>

using Beats::Beat;
using Beats::Grid;

namespace {

// No time expected from the grid in these tables is negative, so -1 can stand for an empty
// optional in a column of plain doubles.
constexpr double None = -1;

double orNone(std::optional<double> t)
{
    return t ? *t : None;
}

// Beats every period seconds from first, numbered from the given beats of the bar.
Grid evenGrid(double first, double period, const QList<int> &inBar)
{
    QList<Beat> beats;
    // The length of inBar sets the number of beats. Each time is worked out from first, not from
    // the beat before, so rounding does not build up along the grid.
    for (qsizetype i = 0; i < inBar.size(); ++i)
        beats.append({first + period * double(i), inBar[i]});
    return Grid(beats);
}

// 4/4 at 120 with a pickup of two beats: 1.0 and 1.5 are beats 3 and 4, the first downbeat is
// at 2.0, the last beat at 11.5 (22 beats). Phrases begin at 2.0, 6.0 and 10.0.
Grid pickupFourFour()
{
    return evenGrid(1.0, 0.5, {3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4});
}

// A waltz at 120 from its downbeat at 0: 30 beats, 10 bars; phrases of eight bars at 0 and 12.
Grid waltz()
{
    QList<int> numbers;
    // i % 3 + 1 runs 1, 2, 3, 1 and so on. Beat 24 opens the ninth bar at 24 × 0.5 = 12.0, where
    // the second phrase begins.
    for (int i = 0; i < 30; ++i)
        numbers.append(i % 3 + 1);
    return evenGrid(0.0, 0.5, numbers);
}

// From another tool: bars of four with one bar of two (beats 8 and 9), one a second.
Grid irregular()
{
    // The first phrase is beats 0 to 7. Eight beats after 8.0 comes 16.0, which is beat 3 of its
    // bar, so the second phrase runs on to the downbeat at 18.0.
    return evenGrid(0.0, 1.0, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2});
}

QList<double> timesOf(const Grid &g)
{
    QList<double> out;
    for (const Beat &b : g.beats())
        out.append(b.time);
    return out;
}

QList<int> numbersOf(const Grid &g)
{
    QList<int> out;
    for (const Beat &b : g.beats())
        out.append(b.inBar);
    return out;
}

// For times such as 0.3 + 0.5 × i, which have no exact binary form and may differ in the last
// digits. The sizes are compared first, since the loop indexes b by the length of a.
bool sameTimes(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1e-9)
            return false;
    return true;
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data: that one fills a table,
// and the slot then runs once for every row. QFETCH finds a column by its name and type, so both
// must match the addColumn call.
class tst_BeatGrid : public QObject
{
    Q_OBJECT

private slots:
    void metre_data();
    void metre();
    void count_data();
    void count();
    void phrases();
    void stepByPhrase_data();
    void stepByPhrase();
    void nearestDownbeat_data();
    void nearestDownbeat();
    void period_data();
    void period();
    void corrections_data();
    void corrections();
    void scaled_data();
    void scaled();
    void taps_data();
    void taps();
    void tapsRefused_data();
    void tapsRefused();
    void tapsInMilliseconds();
};

void tst_BeatGrid::metre_data()
{
    // Pairs the metre with the way phrases are counted: bars of 3 and 6 give a phrase in bars,
    // bars of 2 and 4 a phrase in beats. The tempo follows from the spacing, as 60 / 0.25 = 240
    // for the bars of six.
    QTest::addColumn<Grid>("grid");
    QTest::addColumn<int>("metre");
    QTest::addColumn<bool>("inBars");
    QTest::addColumn<double>("tempo");
    QTest::newRow("4/4 with a pickup") << pickupFourFour() << 4 << false << 120.0;
    QTest::newRow("waltz") << waltz() << 3 << true << 120.0;
    // The one short bar does not change the metre: the bars of four outnumber it.
    QTest::newRow("one bar of two among bars of four") << irregular() << 4 << false << 60.0;
    QTest::newRow("bars of two") << evenGrid(0, 0.5, {1, 2, 1, 2, 1, 2}) << 2 << false << 120.0;
    QTest::newRow("bars of six") << evenGrid(0, 0.25, {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1}) << 6
                                 << true << 240.0;
    // Between 2, 3, 4 and 1, 2 no bar is complete, so there is no bar length to go by and the 4
    // decides.
    QTest::newRow("no whole bar: the highest number")
        << evenGrid(0, 1, {2, 3, 4, 1, 2}) << 4 << false << 60.0;
    // A single beat has no interval to measure, so the tempo is 0 while the metre is still 1.
    QTest::newRow("one beat") << evenGrid(3, 1, {1}) << 1 << false << 0.0;
    QTest::newRow("empty") << Grid() << 0 << false << 0.0;
}

void tst_BeatGrid::metre()
{
    QFETCH(Grid, grid);
    QFETCH(int, metre);
    QFETCH(bool, inBars);
    QFETCH(double, tempo);
    QCOMPARE(grid.beatsPerBar(), metre);
    QCOMPARE(grid.phraseInBars(), inBars);
    // QCOMPARE allows doubles a small relative difference, but that shrinks to nothing at 0: the
    // grids without an interval must give exactly 0.0.
    QCOMPARE(grid.tempo(), tempo);
}

void tst_BeatGrid::count_data()
{
    QTest::addColumn<Grid>("grid");
    QTest::addColumn<double>("time");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("beat");
    QTest::addColumn<int>("phrase");

    const Grid g = pickupFourFour();
    QTest::newRow("before the first beat") << g << 0.9 << 0 << 0 << 0 << -1;
    // The pickup is counted back from the first downbeat: two beats before it is count 7, one beat
    // before is count 8, as if a phrase were ending. It belongs to no phrase, so the phrase is -1
    // although the count is valid.
    QTest::newRow("pickup, beat 3: count 7") << g << 1.0 << 7 << 2 << 3 << -1;
    // 1.7 lies between the beats at 1.5 and 2.0. A beat holds until the next one begins, so this
    // is still the beat of 1.5.
    QTest::newRow("pickup, beat 4: count 8") << g << 1.7 << 8 << 2 << 4 << -1;
    QTest::newRow("the first downbeat") << g << 2.0 << 1 << 1 << 1 << 0;
    QTest::newRow("just before count 5") << g << 3.99 << 4 << 1 << 4 << 0;
    QTest::newRow("count 5, second bar") << g << 4.0 << 5 << 2 << 1 << 0;
    QTest::newRow("count 8") << g << 5.9 << 8 << 2 << 4 << 0;
    QTest::newRow("second phrase") << g << 6.0 << 1 << 1 << 1 << 1;
    QTest::newRow("the last beat") << g << 11.5 << 4 << 1 << 4 << 2;
    // The last beat has no successor to end it, so it lasts one more period: from 11.5 up to, but
    // not including, 12.0.
    QTest::newRow("within a beat after the last") << g << 11.99 << 4 << 1 << 4 << 2;
    QTest::newRow("a beat after the last") << g << 12.0 << 0 << 0 << 0 << -1;
    // Every comparison with NaN is false, so a search by time could land anywhere; the grid has to
    // answer with no count.
    QTest::newRow("not a number") << g << double(NAN) << 0 << 0 << 0 << -1;

    const Grid w = waltz();
    QTest::newRow("waltz: bar 1, beat 1") << w << 0.0 << 1 << 1 << 1 << 0;
    // In a waltz the count is the number of the bar, so it stays 1 through all three beats and
    // only the beat moves on.
    QTest::newRow("waltz: bar 1, beat 2") << w << 0.6 << 1 << 1 << 2 << 0;
    QTest::newRow("waltz: bar 2, beat 1") << w << 1.5 << 2 << 2 << 1 << 0;
    // 11.5 is beat 23 from zero: 23 / 3 = 7 full bars with 2 beats over, hence bar 8, beat 3.
    QTest::newRow("waltz: bar 8, beat 3") << w << 11.5 << 8 << 8 << 3 << 0;
    QTest::newRow("waltz: next phrase") << w << 12.0 << 1 << 1 << 1 << 1;

    // The phrase with the bar of two runs to the first downbeat eight beats on: ten counts.
    const Grid i = irregular();
    QTest::newRow("irregular: count 8 of the first phrase") << i << 7.5 << 8 << 2 << 4 << 0;
    QTest::newRow("irregular: the bar of two begins phrase 2") << i << 8.0 << 1 << 1 << 1 << 1;
    // 17.0 is nine beats after 8.0, so count 10. The bars of this phrase begin at 8, 10 and 14,
    // which puts it in the third bar, on its fourth beat.
    QTest::newRow("irregular: stretched to count 10") << i << 17.0 << 10 << 3 << 4 << 1;
    QTest::newRow("irregular: phrase 3") << i << 18.0 << 1 << 1 << 1 << 2;

    // Ten beats all numbered 2 leave no downbeat to start a phrase from. Beat 9 is then the second
    // of the second group of eight: 9 - 8 = 1, count 2 of phrase 1.
    const Grid none = evenGrid(0, 1, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
    QTest::newRow("no downbeat: eights from the first beat") << none << 9.0 << 2 << 1 << 2 << 1;
    QTest::newRow("empty grid") << Grid() << 1.0 << 0 << 0 << 0 << -1;
}

void tst_BeatGrid::count()
{
    QFETCH(Grid, grid);
    QFETCH(double, time);
    QFETCH(int, count);
    QFETCH(int, bar);
    QFETCH(int, beat);
    QFETCH(int, phrase);
    const Beats::Count c = grid.countAt(time);
    QCOMPARE(c.count, count);
    QCOMPARE(c.valid(), count > 0);
    // Without a valid count the bar, beat and phrase of the result are not looked at; the zeros in
    // the table are fillers there. phraseAt is compared in every case and must give -1 outside the
    // phrases.
    if (c.valid()) {
        QCOMPARE(c.bar, bar);
        QCOMPARE(c.beat, beat);
        QCOMPARE(c.phrase, phrase);
    }
    QCOMPARE(grid.phraseAt(time), phrase);
}

void tst_BeatGrid::phrases()
{
    const Grid g = pickupFourFour();
    QCOMPARE(g.phraseCount(), 3);
    QCOMPARE(orNone(g.phraseStart(0)), 2.0);
    QCOMPARE(orNone(g.phraseStart(1)), 6.0);
    QCOMPARE(orNone(g.phraseStart(2)), 10.0);
    // Phrases are numbered from 0, so 3 is the first index past the end. It and a negative index
    // give an empty optional.
    QCOMPARE(orNone(g.phraseStart(3)), None);
    QCOMPARE(orNone(g.phraseStart(-1)), None);
    QCOMPARE(waltz().phraseCount(), 2);
    QCOMPARE(orNone(waltz().phraseStart(1)), 12.0);
    QCOMPARE(irregular().phraseCount(), 3);
    QCOMPARE(Grid().phraseCount(), 0);
}

void tst_BeatGrid::stepByPhrase_data()
{
    QTest::addColumn<Grid>("grid");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("previous");
    QTest::addColumn<double>("next");
    const Grid g = pickupFourFour();
    // Before the first phrase there is nothing to step back to, while the step forward reaches the
    // first downbeat and passes over the pickup.
    QTest::newRow("before the music") << g << 0.0 << None << 2.0;
    QTest::newRow("in the pickup") << g << 1.5 << None << 2.0;
    QTest::newRow("on the first phrase") << g << 2.0 << None << 6.0;
    QTest::newRow("on a phrase start") << g << 6.0 << 2.0 << 10.0;
    // Within a quarter of a beat (0.125 s) of 6.0 counts as 6.0.
    QTest::newRow("just after a phrase start") << g << 6.1 << 2.0 << 10.0;
    // 5.9 is 0.1 s short of 6.0, within the 0.125 s, so the step goes from 6.0: back to 2.0 and on
    // to 10.0. Without the tolerance, a step forward would move by just 0.1 s.
    QTest::newRow("just before a phrase start") << g << 5.9 << 2.0 << 10.0;
    // 0.2 s is beyond the 0.125 s, so the time counts as inside the phrase and a step back goes to
    // that phrase's own start.
    QTest::newRow("a quarter beat past") << g << 6.2 << 6.0 << 10.0;
    // The same distance on the other side: the time is still in the first phrase, so 6.0 is the
    // next start, not the current one.
    QTest::newRow("a quarter beat before") << g << 5.8 << 2.0 << 6.0;
    QTest::newRow("on the last phrase") << g << 10.0 << 6.0 << None;
    // However far past the end, the step back lands on the start of the last phrase.
    QTest::newRow("after the grid") << g << 100.0 << 10.0 << None;
    QTest::newRow("waltz") << waltz() << 4.0 << 0.0 << 12.0;
    QTest::newRow("empty grid") << Grid() << 4.0 << None << None;
}

void tst_BeatGrid::stepByPhrase()
{
    QFETCH(Grid, grid);
    QFETCH(double, time);
    QFETCH(double, previous);
    QFETCH(double, next);
    QCOMPARE(orNone(grid.previousPhraseStart(time)), previous);
    QCOMPARE(orNone(grid.nextPhraseStart(time)), next);
}

void tst_BeatGrid::nearestDownbeat_data()
{
    QTest::addColumn<Grid>("grid");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("downbeat");
    const Grid g = pickupFourFour();
    QTest::newRow("on one") << g << 4.0 << 4.0;
    QTest::newRow("a little after") << g << 4.3 << 4.0;
    QTest::newRow("a little before") << g << 5.6 << 6.0;
    // The reach is one beat, 0.5 s here, and includes its end: 4.5 still belongs to 4.0, while 4.6
    // is 0.6 s from 4.0 and 1.4 s from 6.0 and gets nothing.
    QTest::newRow("exactly a beat after") << g << 4.5 << 4.0;
    QTest::newRow("more than a beat from either") << g << 4.6 << None;
    QTest::newRow("mid-bar") << g << 5.0 << None;
    // 2.0 is 0.4 s ahead, within a beat, so a time in the pickup can find the first downbeat too.
    QTest::newRow("in the pickup") << g << 1.6 << 2.0;
    QTest::newRow("before the music") << g << 0.0 << None;
    // The earlier of two equally near: downbeats at 0 and 2 with one beat of 1 s between.
    QTest::newRow("halfway, bars of two") << evenGrid(0, 1, {1, 2, 1, 2}) << 1.0 << 0.0;
    QTest::newRow("empty grid") << Grid() << 1.0 << None;
}

void tst_BeatGrid::nearestDownbeat()
{
    QFETCH(Grid, grid);
    QFETCH(double, time);
    QFETCH(double, downbeat);
    QCOMPARE(orNone(grid.nearestDownbeat(time)), downbeat);
}

void tst_BeatGrid::period_data()
{
    QTest::addColumn<Grid>("grid");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("period");
    // Intervals 1.0, 1.0, 0.5, 0.5, 0.5, 0.5: the tempo doubles at 2.0.
    const Grid g(QList<Beat>{{0, 1}, {1, 2}, {2, 3}, {2.5, 4}, {3, 1}, {3.5, 2}, {4, 3}});
    // A time outside the grid takes the spacing at the nearer end, so -5.0 gives 1.0 here and 9.0
    // gives 0.5 below.
    QTest::newRow("before the first beat: its first intervals") << g << -5.0 << 1.0;
    QTest::newRow("on the first beat") << g << 0.0 << 1.0;
    // The period is taken from the intervals around the time, not from a single one: 1.0 s before
    // the change and 0.5 s after it meet at 0.75.
    QTest::newRow("the change, both sides") << g << 2.0 << 0.75;
    QTest::newRow("after it") << g << 3.5 << 0.5;
    QTest::newRow("after the last beat") << g << 9.0 << 0.5;
    // There is no interval to measure, so 0 means that the period is unknown; code that divides by
    // it must check for that.
    QTest::newRow("one beat") << evenGrid(1, 1, {1}) << 1.0 << 0.0;
    QTest::newRow("empty") << Grid() << 1.0 << 0.0;
}

void tst_BeatGrid::period()
{
    QFETCH(Grid, grid);
    QFETCH(double, time);
    QFETCH(double, period);
    QCOMPARE(grid.periodAt(time), period);
}

void tst_BeatGrid::corrections_data()
{
    QTest::addColumn<Grid>("grid");
    // One or more steps separated by blanks, applied from left to right: "double", "half", or a
    // number for a new metre.
    QTest::addColumn<QString>("correction");
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<QList<int>>("numbers");

    // A pickup of one beat, then 4/4: 0 is beat 4, the first downbeat is at 1.
    const Grid g = evenGrid(0, 1, {4, 1, 2, 3, 4, 1, 2});
    // A beat is added midway between neighbours and none after the last, so 7 beats become 2 × 7 -
    // 1 = 13. The number 1 stays at 1.0, and the two beats before it are counted back as 4 and 3.
    QTest::newRow("double") << g << "double"
                            << QList<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6}
                            << QList<int>{3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3};
    // Every other beat is kept, starting from the downbeat at 1, so the beat at 0 drops out. The
    // metre is still 4, hence 1, 2, 3.
    QTest::newRow("half: the first downbeat stays")
        << g << "half" << QList<double>{1, 3, 5} << QList<int>{1, 2, 3};
    // Halving counts outwards from the downbeat at 1 in both directions. The doubled grid has a
    // beat at 0, two places before it, which therefore survives and is numbered 4 again.
    QTest::newRow("double then half: the grid back")
        << g << "double half" << QList<double>{0, 1, 2, 3, 4, 5, 6}
        << QList<int>{4, 1, 2, 3, 4, 1, 2};
    QTest::newRow("metre 3: counted from the first downbeat")
        << g << "3" << QList<double>{0, 1, 2, 3, 4, 5, 6} << QList<int>{3, 1, 2, 3, 1, 2, 3};
    // The first downbeat is at 2. The two beats before it are numbered backwards in the new metre,
    // 4 then 3, and those after it run 1, 2, 3, 4, 1.
    QTest::newRow("metre 4 of a waltz")
        << evenGrid(0, 1, {2, 3, 1, 2, 3, 1, 2}) << "4" << QList<double>{0, 1, 2, 3, 4, 5, 6}
        << QList<int>{3, 4, 1, 2, 3, 4, 1};
    QTest::newRow("metre 3, no downbeat: from the first beat")
        << evenGrid(0, 1, {2, 2, 2, 2}) << "3" << QList<double>{0, 1, 2, 3}
        << QList<int>{1, 2, 3, 1};
    // Halving a waltz keeps every other beat from the first downbeat, numbered in threes.
    QTest::newRow("half of a waltz") << evenGrid(0, 1, {1, 2, 3, 1, 2, 3, 1}) << "half"
                                     << QList<double>{0, 2, 4, 6} << QList<int>{1, 2, 3, 1};
    // The empty grid has no first beat or downbeat to count from; each correction must hand back
    // an empty grid.
    QTest::newRow("double an empty grid") << Grid() << "double" << QList<double>{} << QList<int>{};
    QTest::newRow("half an empty grid") << Grid() << "half" << QList<double>{} << QList<int>{};
    QTest::newRow("metre of an empty grid") << Grid() << "3" << QList<double>{} << QList<int>{};
}

void tst_BeatGrid::corrections()
{
    QFETCH(Grid, grid);
    QFETCH(QString, correction);
    QFETCH(QList<double>, times);
    QFETCH(QList<int>, numbers);
    // Each step works on the result of the one before, and the fetched grid itself is left as it
    // was.
    Grid out = grid;
    for (const QString &step : correction.split(' ')) {
        if (step == "double")
            out = out.doubled();
        else if (step == "half")
            out = out.halved();
        else
            out = out.withMetre(step.toInt());
    }
    // The times here are whole and half seconds, which are exact in binary, so the lists can be
    // compared directly without sameTimes.
    QCOMPARE(timesOf(out), times);
    QCOMPARE(numbersOf(out), numbers);
}

void tst_BeatGrid::scaled_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QList<double>>("times");
    // Times are divided by percent / 100, measured from zero: 1 / 0.8 = 1.25 and 4 / 0.8 = 5. The
    // first beat moves as well, not just the spacing.
    QTest::newRow("80 %: slower, later") << 80 << QList<double>{1.25, 2.5, 5};
    QTest::newRow("125 %: faster, earlier") << 125 << QList<double>{0.8, 1.6, 3.2};
    QTest::newRow("100 %") << 100 << QList<double>{1, 2, 4};
}

void tst_BeatGrid::scaled()
{
    QFETCH(int, percent);
    QFETCH(QList<double>, times);
    // The intervals of 1 s and 2 s differ, so a grid rebuilt from a mean tempo would not pass. The
    // numbers in the bar are untouched by the change of speed.
    const Grid g(QList<Beat>{{1, 1}, {2, 2}, {4, 3}});
    const Grid s = g.scaled(percent);
    QVERIFY(sameTimes(timesOf(s), times));
    QCOMPARE(numbersOf(s), (QList<int>{1, 2, 3}));
}

void tst_BeatGrid::taps_data()
{
    QTest::addColumn<QList<double>>("taps");
    QTest::addColumn<Grid>("found");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<QList<int>>("numbers");

    // Found: 4/4 at 120, twelve beats from 0.3, its downbeat wrong (on 0.3).
    QList<int> fromFirst;
    // Puts the number 1 on 0.3, 2.3 and 4.3, whereas the taps of the first row begin on 2.8.
    for (int i = 0; i < 12; ++i)
        fromFirst.append(i % 4 + 1);
    const Grid found = evenGrid(0.3, 0.5, fromFirst);
    const QList<double> foundTimes{0.3, 0.8, 1.3, 1.8, 2.3, 2.8, 3.3, 3.8, 4.3, 4.8, 5.3, 5.8};

    // The taps are up to 0.01 s off, yet the result keeps the found times: the taps choose which
    // beat is 1. The first tap lies on 2.8, the sixth beat, and counting back from there makes 0.3
    // a 4.
    QTest::newRow("on the found beats: the downbeat moved to the first tap")
        << QList<double>{2.81, 3.29, 3.8, 4.31, 4.79} << found << 6.0 << foundTimes
        << QList<int>{4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3};
    // Taps 1 s apart on beats 0.5 s apart keep every second beat, in step with 2.8. The beats at
    // 0.3 and 1.3 fall between the taps and go.
    QTest::newRow("at half the found tempo: the found beats the taps are on")
        << QList<double>{2.8, 3.8, 4.8, 5.8} << found << 6.0
        << QList<double>{0.8, 1.8, 2.8, 3.8, 4.8, 5.8} << QList<int>{3, 4, 1, 2, 3, 4};
    // Found at 75, eight beats from 0.2; tapped at 150 from 1.8.
    QTest::newRow("at twice the found tempo: the found beats doubled")
        << QList<double>{1.8, 2.2, 2.6, 3.0, 3.4} << evenGrid(0.2, 0.8, {1, 2, 3, 4, 1, 2, 3, 4})
        << 6.0
        << QList<double>{0.2, 0.6, 1.0, 1.4, 1.8, 2.2, 2.6, 3.0, 3.4, 3.8, 4.2, 4.6, 5.0, 5.4, 5.8}
        << QList<int>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3};
    // 1.05 is midway between 0.8 and 1.3. Twelve beats have eleven midpoints, and the first tap
    // makes 1.05 the downbeat, with 0.55 before it as beat 4.
    QTest::newRow("half a beat off the found beats: the midpoints")
        << QList<double>{1.05, 1.55, 2.05, 2.55} << found << 6.0
        << QList<double>{0.55, 1.05, 1.55, 2.05, 2.55, 3.05, 3.55, 4.05, 4.55, 5.05, 5.55}
        << QList<int>{4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2};
    // The taps are 0.6 s apart and their line is carried both ways: back to 0.4, as the next would
    // be below 0, and on to 4.6, as 5.2 is past the 5 s of music.
    QTest::newRow("no found grid: the tapped line over the music")
        << QList<double>{1.0, 1.6, 2.2, 2.8} << Grid() << 5.0
        << QList<double>{0.4, 1.0, 1.6, 2.2, 2.8, 3.4, 4.0, 4.6}
        << QList<int>{4, 1, 2, 3, 4, 1, 2, 3};
    // Taps 0.75 s apart make 80 beats a minute, neither 120 nor its half or double, so the found
    // beats are set aside. The next beat would fall at 4.0, the very end of the music, and is left
    // out.
    QTest::newRow("a found grid at another tempo: the tapped line")
        << QList<double>{1.0, 1.75, 2.5, 3.25} << found << 4.0
        << QList<double>{0.25, 1.0, 1.75, 2.5, 3.25} << QList<int>{4, 1, 2, 3, 4};
}

void tst_BeatGrid::taps()
{
    QFETCH(QList<double>, taps);
    QFETCH(Grid, found);
    QFETCH(double, seconds);
    QFETCH(QList<double>, times);
    QFETCH(QList<int>, numbers);
    const Beats::TapGrid t = Beats::gridFromTaps(taps, found, seconds, 4);
    // An empty reason means that the taps were accepted. It is checked first, so that a refusal is
    // reported in its own words instead of as a wrong list of times.
    QVERIFY2(t.reason.isEmpty(), qPrintable(t.reason));
    QVERIFY2(sameTimes(timesOf(t.grid), times),
             qPrintable(QStringLiteral("%1 beats from %2")
                            .arg(t.grid.size())
                            .arg(t.grid.isEmpty() ? -1 : t.grid.beats().first().time)));
    QCOMPARE(numbersOf(t.grid), numbers);
}

void tst_BeatGrid::tapsRefused_data()
{
    QTest::addColumn<QList<double>>("taps");
    QTest::addColumn<QString>("reason");
    // The taps are perfectly even at 60 a minute, so their number alone is the ground for the
    // refusal.
    QTest::newRow("three taps") << QList<double>{1, 2, 3}
                                << QStringLiteral("tapez au moins 4 temps");
    // The intervals are 0.5, 1.0 and 0.5 s: one is double the others. Below, a tap given twice
    // makes an interval of 0.
    QTest::newRow("a tap missed") << QList<double>{1.0, 1.5, 2.5, 3.0}
                                  << QStringLiteral("temps tapés trop irréguliers");
    QTest::newRow("the same tap twice")
        << QList<double>{1.0, 1.5, 1.5, 2.0} << QStringLiteral("temps tapés trop irréguliers");
    // 2 s between taps is 30 beats a minute, and the 0.2 s of the next row is 300; both are even,
    // so the range alone refuses them.
    QTest::newRow("slower than 40")
        << QList<double>{1, 3, 5, 7}
        << QStringLiteral("tempo tapé hors de 40 à 240 battements par minute");
    QTest::newRow("faster than 240")
        << QList<double>{1, 1.2, 1.4, 1.6}
        << QStringLiteral("tempo tapé hors de 40 à 240 battements par minute");
}

void tst_BeatGrid::tapsRefused()
{
    QFETCH(QList<double>, taps);
    QFETCH(QString, reason);
    const Beats::TapGrid t = Beats::gridFromTaps(taps, Grid(), 60, 4);
    QCOMPARE(t.reason, reason);
    // A refusal carries no grid, so a caller cannot take up a half-made one by mistake.
    QVERIFY(t.grid.isEmpty());
}

// The presses of Temps as they are kept, in whole milliseconds.
void tst_BeatGrid::tapsInMilliseconds()
{
    // The line of 0.6 s runs from 0.4 to 3.4, since 4.0 is past the 3.5 s. The last argument is
    // the metre: in threes, the beat before the first tap is a 3.
    const Beats::TapGrid t = Beats::gridFromTapsMs({1000, 1600, 2200, 2800}, Grid(), 3.5, 3);
    QVERIFY(sameTimes(timesOf(t.grid), {0.4, 1.0, 1.6, 2.2, 2.8, 3.4}));
    QCOMPARE(numbersOf(t.grid), (QList<int>{3, 1, 2, 3, 1, 2}));
}

QTEST_GUILESS_MAIN(tst_BeatGrid)
#include "tst_beatgrid.moc"
