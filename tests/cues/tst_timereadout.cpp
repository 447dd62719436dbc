// SPDX-License-Identifier: GPL-3.0-or-later
#include "cues/timereadout.h"

#include <QTest>

#include <climits>

// Checks how timeReadout() turns a position in milliseconds into seconds with one decimal. Each
// row of the data function gives a position, the separator to use and the exact text expected, and
// QTest runs the check once per row.
class tst_TimeReadout : public QObject
{
    Q_OBJECT

private slots:
    void readout_data();
    void readout();
};

void tst_TimeReadout::readout_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QChar>("point");
    QTest::addColumn<QString>("expected");

    QTest::newRow("12345 ms, French") << 12345 << QChar(u',') << "12,3";
    QTest::newRow("12345 ms, point") << 12345 << QChar(u'.') << "12.3";
    QTest::newRow("5 ms") << 5 << QChar(u',') << "0,0";
    QTest::newRow("754321 ms") << 754321 << QChar(u',') << "754,3";
    QTest::newRow("zero, French") << 0 << QChar(u',') << "0,0";
    QTest::newRow("zero, point") << 0 << QChar(u'.') << "0.0";
    QTest::newRow("1000 s, no thousands separator") << 1000000 << QChar(u',') << "1000,0";
    QTest::newRow("1234567 ms, point") << 1234567 << QChar(u'.') << "1234.6";
    QTest::newRow("half a tenth rounds up") << 50 << QChar(u',') << "0,1";
    QTest::newRow("just below half") << 49 << QChar(u',') << "0,0";
    QTest::newRow("12350 ms rounds up") << 12350 << QChar(u',') << "12,4";
    // 9950 ms is 99.5 tenths, which rounds to 100 tenths: rounding has to come before the split
    // into seconds and decimal.
    QTest::newRow("carry into the seconds") << 9950 << QChar(u',') << "10,0";
    QTest::newRow("largest position") << INT_MAX << QChar(u',') << "2147483,6";
    QTest::newRow("negative half, away from zero") << -50 << QChar(u',') << "-0,1";
    // Nothing but zero is left after rounding, so the minus sign must go too.
    QTest::newRow("negative below half") << -49 << QChar(u',') << "0,0";
    // INT_MIN has no positive counterpart in an int, so dropping its sign in 32 bits would
    // overflow.
    QTest::newRow("smallest position") << INT_MIN << QChar(u',') << "-2147483,6";
}

void tst_TimeReadout::readout()
{
    QFETCH(int, ms);
    QFETCH(QChar, point);
    QFETCH(QString, expected);
    QCOMPARE(timeReadout(ms, point), expected);
}

QTEST_GUILESS_MAIN(tst_TimeReadout)
#include "tst_timereadout.moc"
