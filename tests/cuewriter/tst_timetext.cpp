// SPDX-License-Identifier: GPL-3.0-or-later
#include "cuewriter/timetext.h"

#include <QTest>

// Checks the two directions between tenths of a second and the text of a time: tenthsText() for
// showing, parseTenths() for typing. Showing caps a time that is too large, while typing refuses
// it; a typed time may use a comma or a point.
class tst_TimeText : public QObject
{
    Q_OBJECT

private slots:
    void shown_data();
    void shown();
    void typed_data();
    void typed();
};

void tst_TimeText::shown_data()
{
    QTest::addColumn<qint64>("tenths");
    QTest::addColumn<QChar>("point");
    QTest::addColumn<QString>("expected");
    QTest::newRow("12,3") << qint64(123) << QChar(u',') << "12,3";
    QTest::newRow("point") << qint64(123) << QChar(u'.') << "12.3";
    QTest::newRow("zero") << qint64(0) << QChar(u',') << "0,0";
    QTest::newRow("no thousands separator") << qint64(12345678) << QChar(u',') << "1234567,8";
    // 21474837 tenths are 2147483700 ms, past INT_MAX (2147483647), so the text stops at that
    // limit's 2147483,6.
    QTest::newRow("saturated, as the play reads it")
        << qint64(21474837) << QChar(u',') << "2147483,6";
}

void tst_TimeText::shown()
{
    QFETCH(qint64, tenths);
    QFETCH(QChar, point);
    QFETCH(QString, expected);
    QCOMPARE(tenthsText(tenths, point), expected);
}

void tst_TimeText::typed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("tenths"); // -1: refused
    QTest::newRow("comma") << "12,3" << qint64(123);
    QTest::newRow("point") << "12.3" << qint64(123);
    QTest::newRow("whole seconds") << "12" << qint64(120);
    QTest::newRow("separator without decimal") << "12," << qint64(120);
    QTest::newRow("blanks around") << " 7,5 " << qint64(75);
    QTest::newRow("largest") << "2147483,6" << qint64(21474836);
    // One tenth past the largest time that fits an int in milliseconds.
    QTest::newRow("too large") << "2147483,7" << qint64(-1);
    QTest::newRow("two decimals") << "12,34" << qint64(-1);
    QTest::newRow("negative") << "-1" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("letters") << "douze" << qint64(-1);
}

void tst_TimeText::typed()
{
    QFETCH(QString, text);
    QFETCH(qint64, tenths);
    // A refused text gives no value. As negative times are refused too, -1 cannot be mistaken for
    // a parsed one.
    QCOMPARE(parseTenths(text).value_or(-1), tenths);
}

QTEST_GUILESS_MAIN(tst_TimeText)
#include "tst_timetext.moc"
