// SPDX-License-Identifier: GPL-3.0-or-later
#include "playfixture.h"

#include <app/window/clocktext.h>
#include <toolkit/label.h>
#include <toolkit/updown.h>

#include <QCursor>
#include <QTime>

using namespace Unit1;

// Checks the window's clock label and its parking of an idle pointer, both driven by ticks the
// tests send by hand rather than by waiting. Qt Test runs each row of a _data slot through the
// slot of the same name. The tests that need a window build their own fixture, so each row begins
// with a new one.
class tst_Clock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void text_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("text");
        // The hour keeps no leading zero but the minute is padded to two digits: 9 and 5 give
        // "9:05".
        QTest::newRow("morning") << 9 << 5 << "9:05";
        QTest::newRow("afternoon") << 14 << 30 << "14:30";
        QTest::newRow("midnight") << 0 << 0 << "0:00";
        QTest::newRow("ten past") << 23 << 10 << "23:10";
    }
    void text()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, text);
        QCOMPARE(clockText(hour, minute), text);
    }

    // The design caption shows until the tenth tick, which shows the time of day.
    void tenthTick()
    {
        PlayFixture f({}, 0);
        for (int i = 0; i < 9; ++i)
            f.tick();
        QCOMPARE(f.form->LabelHorloge->text(), QStringLiteral("20:00"));
        // The minute may turn during the tick, say from 10:59 to 11:00, so the time is read on
        // both sides and either text passes.
        const QTime before = QTime::currentTime();
        f.tick();
        const QTime after = QTime::currentTime();
        const QString shown = f.form->LabelHorloge->text();
        QVERIFY2(shown == clockText(before.hour(), before.minute())
                     || shown == clockText(after.hour(), after.minute()),
                 qPrintable(shown));
        QCOMPARE(Attente_horloge, 10);
    }

    // The pointer is parked at the 100th still tick, at a point computed from the window's size.
    void idlePointer_data()
    {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QString>("events"); // per tick: s still, x/y moved along one axis, n nudge
        QTest::addColumn<bool>("parked");
        QTest::newRow("100 still ticks") << QPoint(300, 300) << QString(100, 's') << true;
        QTest::newRow("99 still ticks") << QPoint(300, 300) << QString(99, 's') << false;
        // The moving tick is not a still one: 50 still ticks are dropped at x, and the 99 after it
        // fall one short.
        QTest::newRow("a move along x restarts")
            << QPoint(300, 300) << QString(50, 's') + "x" + QString(99, 's') << false;
        QTest::newRow("a move along y restarts, then 100")
            << QPoint(300, 300) << QString(50, 's') + "y" + QString(100, 's') << true;
        // The nudge comes between two ticks; the tick after it is the first of the new count.
        QTest::newRow("the nudge restarts")
            << QPoint(300, 300) << QString(50, 's') + "n" + QString(98, 's') << false;
        QTest::newRow("the nudge restarts, then 100")
            << QPoint(300, 300) << QString(50, 's') + "n" + QString(99, 's') << true;
        // 150 ticks are well past the limit, yet a pointer at (0, 0) is expected to stay there.
        QTest::newRow("resting at the origin") << QPoint(0, 0) << QString(150, 's') << false;
    }
    void idlePointer()
    {
        QFETCH(QPoint, start);
        QFETCH(QString, events);
        QFETCH(bool, parked);
        PlayFixture f({}, 0);
        QCursor::setPos(start);
        // Without this check, a pointer that cannot be moved would fail the parked rows and let
        // the others pass for nothing.
        if (QCursor::pos() != start)
            QSKIP("this platform does not move the pointer");
        // It is not part of the count, so the row's letters alone make up the 99 or 100.
        f.tick(); // the first tick sees the pointer somewhere
        for (QChar e : events) {
            if (e == QLatin1Char('x'))
                QCursor::setPos(QCursor::pos() + QPoint(1, 0));
            else if (e == QLatin1Char('y'))
                QCursor::setPos(QCursor::pos() + QPoint(0, 1));
            else if (e == QLatin1Char('n')) {
                // Calling the handler directly leaves the pointer where it is, so only the nudge
                // can restart the count.
                bool allow = true;
                f.form->UpDownDebutChangingEx(f.form->UpDownDebut, allow, 0,
                                              Toolkit::UpDownDirection::None);
            }
            f.tick();
        }
        // A window of 800 by 600 gives (200, 75). The rows' start must differ from this point, or
        // those expecting no parking would fail.
        const QPoint park(f.form->outerWidth() / 4, f.form->outerHeight() / 8);
        if (parked)
            QCOMPARE(QCursor::pos(), park);
        else
            QVERIFY(QCursor::pos() != park);
    }
};

// Supplies main() with the application object that the widgets and QCursor need.
QTEST_MAIN(tst_Clock)
#include "tst_clock.moc"
