// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/runner.h"

#include <QTest>

using Plan::GoGuard;
using Plan::Runner;

namespace {

// The events of a run, one letter each: G = GO, E = the play ended, N = next, P = previous,
// a digit = that row picked by hand (setStandby), X = standby past the unplayable items.
// The answers, one letter each: - nothing, p play, s stop, c choose the standby.
QByteArray run(Runner &runner, const QByteArray &events, const QList<int> &unplayable)
{
    // Each event adds exactly one letter to the answers, so letter i of the result answers event
    // i; "G3E", for instance, gives "p.c".
    QByteArray answers;
    for (const char e : events) {
        Runner::Action a = Runner::Action::Nothing;
        switch (e) {
        case 'G':
            a = runner.go();
            break;
        case 'E':
            a = runner.ended();
            break;
        case 'N':
            a = runner.next();
            break;
        case 'P':
            a = runner.previous();
            break;
        case 'X':
            // The runner is given a test of what can be played, the opposite of the list, so a row
            // not listed counts as playable.
            runner.skipUnplayable([&](int i) { return !unplayable.contains(i); });
            answers += '.';
            continue;
        default:
            // Any letter without a case of its own lands here as a digit: '3' - '0' is row 3. Only
            // rows 0 to 9 can be written this way, and the row isn't checked here, so a test can
            // pick one outside the plan.
            runner.setStandby(e - '0');
            answers += '.';
            continue;
        }
        // The action's value is the index into the string, so the enumerators must stay in the
        // order nothing, play, stop, choose from 0. Reordering them would change the letters
        // without a compile error.
        answers += "-psc"[int(a)];
    }
    return answers;
}

// Which items are marked played, as a string of 0 and 1.
QByteArray playedMarks(const Runner &runner)
{
    QByteArray out;
    for (int i = 0; i < runner.count(); ++i)
        out += runner.played(i) ? '1' : '0';
    return out;
}

} // namespace

// Qt Test calls the private slots in the order declared, and runs rules and guard once for each
// row that their _data slot adds.
class tst_PlanRunner : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void resetStartsAgain();
    void guard_data();
    void guard();
};

void tst_PlanRunner::rules_data()
{
    // The column types must be those that rules() fetches, and each row must stream its values in
    // this order, since they are matched by position.
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("events");
    QTest::addColumn<QList<int>>("unplayable");
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<int>("standby");
    QTest::addColumn<int>("playing");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("canNext");
    QTest::addColumn<bool>("canPrevious");
    QTest::addColumn<QByteArray>("played");

    // A named list gives the stream operator its type, which a bare {} could not.
    const QList<int> none;
    // name, count, events, unplayable, answers, standby, playing, finished, next, previous, played
    QTest::newRow("opened") << 3 << QByteArray() << none << QByteArray() << 0 << -1 << false << true
                            << false << QByteArray("000");
    QTest::newRow("empty plan: GO and moves do nothing")
        << 0 << QByteArray("GNPE") << none << QByteArray("----") << -1 << -1 << false << false
        << false << QByteArray();
    QTest::newRow("GO plays the standby item, standby stays on it")
        << 3 << QByteArray("G") << none << QByteArray("p") << 0 << 0 << false << true << false
        << QByteArray("000");
    // The second G only asks for the stop: row 0 is still the one playing and has no mark until E
    // tells that the sound has ended.
    QTest::newRow("GO while playing stops, nothing changes before the end")
        << 3 << QByteArray("GG") << none << QByteArray("ps") << 0 << 0 << false << true << false
        << QByteArray("000");
    QTest::newRow("end: next on standby, not playing")
        << 3 << QByteArray("GE") << none << QByteArray("pc") << 1 << -1 << false << true << true
        << QByteArray("100");
    // A stopped play ends like one that ran out: E marks row 0 and puts row 1 on standby, so the
    // last G plays row 1.
    QTest::newRow("GO, stop, GO plays the next one")
        << 3 << QByteArray("GGEG") << none << QByteArray("pscp") << 1 << 1 << false << true << true
        << QByteArray("100");
    // The last E finds no row after 1, so standby drops to -1 and the answer is nothing rather
    // than choose. Going back remains possible.
    QTest::newRow("after the last: finished")
        << 2 << QByteArray("GEGE") << none << QByteArray("pcp-") << -1 << -1 << true << false
        << true << QByteArray("11");
    QTest::newRow("GO once finished does nothing")
        << 1 << QByteArray("GEG") << none << QByteArray("p--") << -1 << -1 << true << false << true
        << QByteArray("1");
    // An end that comes when nothing plays must neither mark a row nor move the standby past one
    // that was never heard.
    QTest::newRow("end with nothing playing does nothing")
        << 3 << QByteArray("E") << none << QByteArray("-") << 0 << -1 << false << true << false
        << QByteArray("000");
    QTest::newRow("next while stopped moves the standby, stays stopped")
        << 3 << QByteArray("N") << none << QByteArray("c") << 1 << -1 << false << true << true
        << QByteArray("000");
    QTest::newRow("next at the end does nothing")
        << 3 << QByteArray("NNN") << none << QByteArray("cc-") << 2 << -1 << false << false << true
        << QByteArray("000");
    QTest::newRow("previous at the start does nothing")
        << 3 << QByteArray("P") << none << QByteArray("-") << 0 << -1 << false << true << false
        << QByteArray("000");
    QTest::newRow("next then previous") << 3 << QByteArray("NNP") << none << QByteArray("ccc") << 1
                                        << -1 << false << true << true << QByteArray("000");
    // No E comes between the two plays: N itself marks row 0 and moves both standby and playing to
    // row 1.
    QTest::newRow("next while playing plays the next, the cut one is played")
        << 3 << QByteArray("GN") << none << QByteArray("pp") << 1 << 1 << false << true << true
        << QByteArray("100");
    QTest::newRow("its end then brings the one after")
        << 3 << QByteArray("GNE") << none << QByteArray("ppc") << 2 << -1 << false << false << true
        << QByteArray("110");
    // Row 1 goes on playing, so it isn't marked yet; a refused move must not count as a cut.
    QTest::newRow("next while the last plays does nothing")
        << 2 << QByteArray("NGN") << none << QByteArray("cp-") << 1 << 1 << false << false << true
        << QByteArray("00");
    // The mark goes to the row that was cut, 2, and not to those before it, which were passed over
    // without playing.
    QTest::newRow("previous while playing plays the previous one")
        << 3 << QByteArray("NNGP") << none << QByteArray("ccpp") << 1 << 1 << false << true << true
        << QByteArray("001");
    QTest::newRow("previous while the first plays does nothing")
        << 3 << QByteArray("GP") << none << QByteArray("p-") << 0 << 0 << false << true << false
        << QByteArray("000");
    // Going back from the finished state puts row 1 on standby without playing it, and the marks
    // of both rows stay.
    QTest::newRow("previous once finished brings back the last")
        << 2 << QByteArray("GEGEP") << none << QByteArray("pcp-c") << 1 << -1 << false << false
        << true << QByteArray("11");
    QTest::newRow("next once finished does nothing")
        << 1 << QByteArray("GEN") << none << QByteArray("p--") << -1 << -1 << true << false << true
        << QByteArray("1");
    QTest::newRow("a row picked by hand comes on standby")
        << 4 << QByteArray("2") << none << QByteArray(".") << 2 << -1 << false << true << true
        << QByteArray("0000");
    // The pick takes the place of the usual next row: E brings 3 on standby instead of 1, while
    // row 0 still gets its mark.
    QTest::newRow("a row picked during a play comes after it")
        << 4 << QByteArray("G3E") << none << QByteArray("p.c") << 3 << -1 << false << false << true
        << QByteArray("1000");
    // Row 9 of 3 leaves the standby where N had put it, on 1, rather than clearing it or taking
    // the nearest row.
    QTest::newRow("a row outside the plan is ignored")
        << 3 << QByteArray("N9") << none << QByteArray("c.") << 1 << -1 << false << true << true
        << QByteArray("000");
    // Picking row 0 ends the finished state but keeps the marks, still "11" while row 0 plays
    // again.
    QTest::newRow("a row picked once finished starts again")
        << 2 << QByteArray("GEGE0G") << none << QByteArray("pcp-.p") << 0 << 0 << false << true
        << false << QByteArray("11");
    // The search stops at the first playable row, 2, so the unplayable row 3 after it is not
    // looked at yet.
    QTest::newRow("unplayable items skipped")
        << 5 << QByteArray("X") << QList<int>{0, 1, 3} << QByteArray(".") << 2 << -1 << false
        << true << true << QByteArray("00000");
    // E puts row 1 on standby, then X finds neither 1 nor 2 playable and runs off the end. The
    // skipped rows are not marked as played.
    QTest::newRow("nothing playable left: finished")
        << 3 << QByteArray("GEX") << QList<int>{1, 2} << QByteArray("pc.") << -1 << -1 << true
        << false << true << QByteArray("100");
    // Row 0 is listed as unplayable yet is playing, so it must stay both playing and on standby.
    QTest::newRow("skipping while playing leaves the play alone")
        << 3 << QByteArray("GX") << QList<int>{0} << QByteArray("p.") << 0 << 0 << false << true
        << false << QByteArray("000");
}

void tst_PlanRunner::rules()
{
    QFETCH(int, count);
    QFETCH(QByteArray, events);
    QFETCH(QList<int>, unplayable);
    Runner runner;
    runner.reset(count);
    // This comparison plays the events, so it must come before the ones that read the state they
    // leave.
    QTEST(run(runner, events, unplayable), "answers");
    QTEST(runner.standby(), "standby");
    QTEST(runner.playing(), "playing");
    QTEST(runner.finished(), "finished");
    QTEST(runner.canGoNext(), "canNext");
    QTEST(runner.canGoPrevious(), "canPrevious");
    QTEST(playedMarks(runner), "played");
    QCOMPARE(runner.count(), count);
}

void tst_PlanRunner::resetStartsAgain()
{
    Runner runner;
    runner.reset(3);
    // Leaves row 2 playing with rows 0 and 1 marked, so that the next reset has a play, a standby
    // and marks to clear.
    QCOMPARE(run(runner, "GEGN", {}), QByteArray("pcpp"));
    runner.reset(2);
    QCOMPARE(runner.standby(), 0);
    QCOMPARE(runner.playing(), -1);
    QCOMPARE(playedMarks(runner), QByteArray("00"));
    // Row 2 existed before the reset but is now just past the end; asking about a row outside the
    // plan gives false.
    QVERIFY(!runner.played(2));
    QVERIFY(!runner.played(-1));
    // A negative count makes an empty plan, with nothing on standby.
    runner.reset(-4);
    QCOMPARE(runner.count(), 0);
    QCOMPARE(runner.standby(), -1);
}

void tst_PlanRunner::guard_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QByteArray>("accepted");

    // A GO at time 0 must count, so the guard can't take 0 as the time of an earlier GO.
    QTest::newRow("first GO counts") << QList<qint64>{0} << QByteArray("1");
    QTest::newRow("a double press: the second is ignored")
        << QList<qint64>{1000, 1200} << QByteArray("10");
    QTest::newRow("just under half a second") << QList<qint64>{1000, 1499} << QByteArray("10");
    QTest::newRow("half a second apart: both count")
        << QList<qint64>{1000, 1500} << QByteArray("11");
    // 300 is refused, 600 is 600 ms after the GO at 0 and counts, and 900 is only 300 ms after
    // that one. Measured from the last press instead, the result would be "1000".
    QTest::newRow("counted from the last GO that counted")
        << QList<qint64>{0, 300, 600, 900} << QByteArray("1010");
    QTest::newRow("the same moment") << QList<qint64>{5, 5} << QByteArray("10");
    // The difference is -9800, below the half second, yet the GO counts; otherwise GO would stay
    // blocked until the clock had caught up.
    QTest::newRow("a clock that went back") << QList<qint64>{10000, 200} << QByteArray("11");
}

void tst_PlanRunner::guard()
{
    QFETCH(QList<qint64>, times);
    // One guard takes all the times of a row, because each answer depends on the last GO it
    // accepted.
    GoGuard guard;
    QByteArray accepted;
    for (const qint64 t : times)
        accepted += guard.accept(t) ? '1' : '0';
    QTEST(accepted, "accepted");
}

QTEST_GUILESS_MAIN(tst_PlanRunner)
#include "tst_planrunner.moc"
