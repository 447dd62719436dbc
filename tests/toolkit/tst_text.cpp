// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/error.h"
#include "toolkit/text.h"

#include <QTest>

// Checks two helpers for byte texts: decodeText, which turns bytes into the text shown, and
// charAt, which picks one byte by position. The decoding rows show the rule: bytes that form valid
// UTF-8 are read as such, and otherwise the whole text is read as Windows-1252.
class tst_Text : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodeText_data();
    void decodeText();
    void charAt_data();
    void charAt();
};

void tst_Text::decodeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("plain ASCII") << QByteArray("Valse lente_ 90")
                                 << QStringLiteral("Valse lente_ 90");
    QTest::newRow("UTF-8") << QByteArray("\xC3\xA9t\xC3\xA9") << QStringLiteral("été");
    QTest::newRow("an old Latin-1 name") << QByteArray("\xE9t\xE9") << QStringLiteral("été");
    QTest::newRow("Latin-1 capitals") << QByteArray("\xC9T\xC9") << QStringLiteral("ÉTÉ");
    // The code page's own characters where Latin-1 has control codes.
    QTest::newRow("Windows-1252, not Latin-1")
        << QByteArray("\x80 \x93oui\x94 \x85") << QStringLiteral("€ “oui” …");
    // C3 opens a two-byte sequence whose second byte is missing, so the text is not valid UTF-8
    // and C3 becomes Ã.
    QTest::newRow("cut in the middle of a UTF-8 character")
        << QByteArray("caf\xC3") << QStringLiteral("cafÃ");
    // C3 A9 alone would be é, but the lone E9 spoils the whole text, so these two bytes become Ã
    // and ©.
    QTest::newRow("UTF-8 then a Latin-1 byte: the whole text as Windows-1252")
        << QByteArray("\xC3\xA9 \xE9") << QStringLiteral("Ã© é");
    QTest::newRow("a byte-order mark stays")
        << QByteArray("\xEF\xBB\xBFValse") << QStringLiteral("\uFEFFValse");
    QTest::newRow("a byte-order mark alone")
        << QByteArray("\xEF\xBB\xBF") << QStringLiteral("\uFEFF");
}

void tst_Text::decodeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(Toolkit::decodeText(bytes), shown);
}

void tst_Text::charAt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<char>("character"); // '\0': a RangeError

    // Positions count from 1: the seven bytes of "Valses/" take 1 to 7, and 0 and 8 must throw.
    QTest::newRow("first") << QByteArray("Valses/") << 1 << 'V';
    QTest::newRow("last") << QByteArray("Valses/") << 7 << '/';
    // Positions count bytes, not characters, so position 2 is the second half of é.
    QTest::newRow("a byte of a UTF-8 character") << QByteArray("\xC3\xA9") << 2 << '\xA9';
    QTest::newRow("zero") << QByteArray("Valses/") << 0 << '\0';
    QTest::newRow("past the end") << QByteArray("Valses/") << 8 << '\0';
    QTest::newRow("in the empty text") << QByteArray() << 1 << '\0';
}

void tst_Text::charAt()
{
    QFETCH(QByteArray, text);
    QFETCH(int, position);
    QFETCH(char, character);
    // Since '\0' marks the rows that must throw, the table cannot hold a row whose expected byte
    // really is NUL.
    if (character == '\0')
        QVERIFY_THROWS_EXCEPTION(Toolkit::RangeError, Toolkit::charAt(text, position));
    else
        QCOMPARE(Toolkit::charAt(text, position), character);
}

QTEST_GUILESS_MAIN(tst_Text)
#include "tst_text.moc"
