// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/playback.h"

#include <QTest>

// Feeds requested start, stop and fade times with a music length through Plan::playback, and
// checks the times and warnings that come back. Qt Test runs played() once for each row that
// played_data() adds, pairing them by the _data suffix. Columns are matched by name, so a rename
// has to be made in both functions.
class tst_PlanPlayback : public QObject
{
    Q_OBJECT

private slots:
    void played_data();
    void played();
};

void tst_PlanPlayback::played_data()
{
    QTest::addColumn<int>("startMs");
    QTest::addColumn<int>("stopMs");
    QTest::addColumn<int>("fadeMs");
    // Qt Test checks each streamed value against its column's type, so the rows need the
    // qint64(...) cast; a plain int literal would trip an assertion.
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<int>("playedStart");
    QTest::addColumn<int>("playedStop");
    QTest::addColumn<int>("playedFade");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("to the end") << 12500 << -1 << -1 << qint64(183000) << 12500 << -1 << 0
                                << QStringList();
    // A fade of -1 with a real stop gives 3000 ms; without a stop, as in the row above, the fade
    // is 0.
    QTest::newRow("a stop, the default fade")
        << 12500 << 58000 << -1 << qint64(183000) << 12500 << 58000 << 3000 << QStringList();
    QTest::newRow("a stop, its own fade")
        << 0 << 58000 << 1500 << qint64(183000) << 0 << 58000 << 1500 << QStringList();
    QTest::newRow("no fade") << 0 << 58000 << 0 << qint64(183000) << 0 << 58000 << 0
                             << QStringList();
    // The fade is capped at the time played: 11000 - 10000 leaves 1000 ms, less than the default
    // 3000.
    QTest::newRow("a fade longer than the play")
        << 10000 << 11000 << -1 << qint64(183000) << 10000 << 11000 << 1000 << QStringList();
    QTest::newRow("start beyond the end")
        << 200000 << -1 << -1 << qint64(183000) << 0 << -1 << 0
        << QStringList{"Le début (200 s) est après la fin de la musique (183 s) : le morceau "
                       "part du début."};
    QTest::newRow("start at the end")
        << 183000 << -1 << -1 << qint64(183000) << 0 << -1 << 0
        << QStringList{"Le début (183 s) est après la fin de la musique (183 s) : le morceau "
                       "part du début."};
    QTest::newRow("stop beyond the end")
        << 12500 << 190000 << -1 << qint64(183500) << 12500 << -1 << 0
        << QStringList{"L'arrêt (190 s) est après la fin de la musique (183,5 s) : le morceau "
                       "joue jusqu'à la fin."};
    // Unlike a start equal to the length, a stop equal to it gives no warning.
    QTest::newRow("stop at the end: quietly to the end")
        << 0 << 183000 << -1 << qint64(183000) << 0 << -1 << 0 << QStringList();
    QTest::newRow("both beyond the end")
        << 200000 << 250000 << -1 << qint64(183000) << 0 << -1 << 0
        << QStringList{"Le début (200 s) est après la fin de la musique (183 s) : le morceau "
                       "part du début.",
                       "L'arrêt (250 s) est après la fin de la musique (183 s) : le morceau "
                       "joue jusqu'à la fin."};
    QTest::newRow("stop before the start")
        << 30000 << 20000 << -1 << qint64(183000) << 30000 << -1 << 0
        << QStringList{"L'arrêt (20 s) n'est pas après le début (30 s) : le morceau joue "
                       "jusqu'à la fin."};
    // The stop is judged against the corrected start: 9000 becomes 0, so 4000 is kept although it
    // precedes the requested start.
    QTest::newRow("start beyond a short music, stop within it")
        << 9000 << 4000 << -1 << qint64(5000) << 0 << 4000 << 3000
        << QStringList{"Le début (9 s) est après la fin de la musique (5 s) : le morceau part "
                       "du début."};
    // With a length of 0 both times are dropped without a warning.
    QTest::newRow("an empty music")
        << 1000 << 2000 << -1 << qint64(0) << 0 << -1 << 0 << QStringList();
}

void tst_PlanPlayback::played()
{
    Plan::Item item;
    QFETCH(int, startMs);
    QFETCH(int, stopMs);
    QFETCH(int, fadeMs);
    QFETCH(qint64, lengthMs);
    item.location = "a.wav";
    item.startMs = startMs;
    item.stopMs = stopMs;
    item.fadeMs = fadeMs;
    const Plan::Playback p = Plan::playback(item, lengthMs);
    QTEST(p.startMs, "playedStart");
    QTEST(p.stopMs, "playedStop");
    QTEST(p.fadeMs, "playedFade");
    // Compares the whole list, so the wording and the order, start before stop, both count.
    QTEST(p.warnings, "warnings");
}

QTEST_GUILESS_MAIN(tst_PlanPlayback)
#include "tst_planplayback.moc"
