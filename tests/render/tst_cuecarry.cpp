// SPDX-License-Identifier: GPL-3.0-or-later
// A variant's cue file: its times follow the new tempo, every other byte stays.
#include "render/cuecarry.h"

#include <QTest>

// Checks how Render::scaledCueText moves the times of a cue text to a variant's tempo. Qt Test
// runs scaled once for each row of scaled_data, handing it the text, the percentage and the bytes
// expected back. The comparison is byte for byte, so a changed line end, blank or caption byte
// fails a row just as a wrong time does.
class tst_CueCarry : public QObject
{
    Q_OBJECT

private slots:
    void scaled_data();
    void scaled();
};

void tst_CueCarry::scaled_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QByteArray>("expected");
    // A time becomes time × 100 / percent: at 80 %, 80 gives 100 and 250 gives 312.5, which goes
    // up to 313.
    QTest::newRow("slower") << QByteArray("0 Bonjour\n80 Un, deux, trois\n250 *\n") << 80
                            << QByteArray("0 Bonjour\n100 Un, deux, trois\n313 *\n");
    QTest::newRow("faster, rounded to the nearest tenth")
        << QByteArray("10 a\n15 b\n123 c\n") << 120 << QByteArray("8 a\n13 b\n103 c\n");
    QTest::newRow("line ends and no final one") << QByteArray("80 Un\r\n120\tDeux\r\n200 fin") << 50
                                                << QByteArray("160 Un\r\n240\tDeux\r\n400 fin");
    QTest::newRow("blanks then tabs before the time, tabs then blanks after")
        << QByteArray("  \t\t40 \t x\n") << 50 << QByteArray("  \t\t80 \t x\n");
    // Blanks come first and tabs after them. Here a blank follows the tab, so the caption has
    // begun and 15 is part of it.
    QTest::newRow("a blank after a tab is caption, not time")
        << QByteArray(" \t 15 x\n") << 50 << QByteArray(" \t 15 x\n");
    QTest::newRow("no time, empty lines, a byte-order mark") << QByteArray("\xef\xbb\xbf"
                                                                           "10 a\n\nTournez\n")
                                                             << 50
                                                             << QByteArray("\xef\xbb\xbf"
                                                                           "10 a\n\nTournez\n");
    // The time is the leading run of digits, whatever follows: 1.5 at 50 % becomes 2.5 because the
    // 1 alone is doubled. A minus sign is not a digit, so that line has no time.
    QTest::newRow("digits after letters, signs, points")
        << QByteArray("15abc\n-5 x\n1.5 x\n") << 50 << QByteArray("30abc\n-5 x\n2.5 x\n");
    // 007 doubles to 14 and is padded back to three digits.
    QTest::newRow("leading zeros keep their width")
        << QByteArray("007 x\n0 y\n00 z\n") << 50 << QByteArray("014 x\n0 y\n00 z\n");
    QTest::newRow("Windows-1252 captions")
        << QByteArray("10 caf\xe9\r\n") << 200 << QByteArray("5 caf\xe9\r\n");
    QTest::newRow("the terminator's time and beyond stay never reached")
        << QByteArray("16777215\n99999999 x\n12345678901 y\n") << 50
        << QByteArray("16777215\n99999999 x\n12345678901 y\n");
    // The reader cuts a long line every 254 characters: the piece after the cut has a time too.
    QTest::newRow("a line of 300 characters")
        << QByteArray("40 " + QByteArray(251, 'a') + "60" + QByteArray(44, 'b') + "\n") << 50
        << QByteArray("80 " + QByteArray(251, 'a') + "120" + QByteArray(44, 'b') + "\n");
    QTest::newRow("a carriage return alone stays in the caption")
        << QByteArray("10 a\rb\n") << 50 << QByteArray("20 a\rb\n");
    QTest::newRow("empty") << QByteArray() << 50 << QByteArray();
}

void tst_CueCarry::scaled()
{
    QFETCH(QByteArray, text);
    QFETCH(int, percent);
    QFETCH(QByteArray, expected);
    QCOMPARE(Render::scaledCueText(text, percent), expected);
}

QTEST_GUILESS_MAIN(tst_CueCarry)
#include "tst_cuecarry.moc"
