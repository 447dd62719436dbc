// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/error.h"
#include "toolkit/stringlist.h"

#include "listrows.h"

#include <QTest>

using Toolkit::TStringList;

// Checks a sorted list of byte texts that keeps only the first of those its order counts as equal.
// Each test fills its own TStringList through Add or AddAll, then compares the rows read back with
// literal bytes, which covers order, count and surviving spelling at once. Slots ending in _data
// build the table that Qt Test feeds, row by row, to the slot of the same name, where QFETCH finds
// columns by name and type.
class tst_StringList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void order_data();
    void order();
    void duplicatesAreDropped();
    void indexOutOfRange();
    void shownTexts_data();
    void shownTexts();
    void allAtOnceFromABuffer();
};

void tst_StringList::order_data()
{
    QTest::addColumn<QByteArrayList>("added");
    QTest::addColumn<QByteArrayList>("expected");

    // The order itself, and which texts are the same, are the collation's (tst_collation).
    QTest::newRow("in the text order, whatever the order added")
        << QByteArrayList{"b", "80", "", "100", " 90", "a", "(x", "_a"}
        << QByteArrayList{"", " 90", "_a", "(x", "100", "80", "a", "b"};
    QTest::newRow("letter case: the first text added stays")
        << QByteArrayList{"valse", "Valse", "VALSE"} << QByteArrayList{"valse"};
    QTest::newRow("a Latin-1 name in capitals is the same name")
        << QByteArrayList{"\xE9t\xE9", "\xC9T\xC9"} << QByteArrayList{"\xE9t\xE9"};
}

void tst_StringList::order()
{
    QFETCH(QByteArrayList, added);
    QFETCH(QByteArrayList, expected);
    TStringList list;
    for (const QByteArray &text : added)
        list.Add(text);
    QCOMPARE(rows(list), expected);
}

void tst_StringList::duplicatesAreDropped()
{
    TStringList list;
    QVERIFY(list.Add("Polka"));
    QVERIFY(!list.Add("POLKA"));
    QVERIFY(!list.Add("Polka"));
    // Clear must also forget which texts were seen: a leftover Polka would make the next Add
    // return false.
    list.Clear();
    QVERIFY(list.Add("POLKA"));
    QCOMPARE(rows(list), QByteArrayList{"POLKA"});
}

void tst_StringList::indexOutOfRange()
{
    TStringList list;
    list.Add("a");
    // With one entry only index 0 is valid, so 1 and -1 are the nearest indexes outside on either
    // side.
    QVERIFY_THROWS_EXCEPTION(Toolkit::ListIndexError, list.Strings(1));
    QVERIFY_THROWS_EXCEPTION(Toolkit::ListIndexError, list.Strings(-1));
}

namespace {

// The last way calls Add on a list that AddAll has already built.
enum class Filled { OneByOne, AllAtOnce, AllAtOnceThenOneMore };

} // namespace

void tst_StringList::shownTexts_data()
{
    QTest::addColumn<Filled>("filled");
    QTest::addColumn<QByteArrayList>("added");
    QTest::addColumn<QByteArrayList>("expected");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<bool>>("utf8");

    // E9 74 E9 is not valid UTF-8, C3 A9 is é in UTF-8, and EF BB BF is a lone byte-order mark.
    // The literal is split before "cole" because a hex escape swallows every hex digit that
    // follows, and c is one.
    const QByteArrayList added{"\xE9t\xE9", "Valse",
                               "\xC3\xA9"
                               "cole",
                               "\xEF\xBB\xBF"};
    // expected, shown and utf8 run in parallel in sorted order, not in the order added: index 2 is
    // the Latin-1 text, hence the one false in utf8.
    const QByteArrayList expected{"\xEF\xBB\xBF",
                                  "\xC3\xA9"
                                  "cole",
                                  "\xE9t\xE9", "Valse"};
    const QStringList shown{QStringLiteral("\uFEFF"), QStringLiteral("\u00E9cole"),
                            QStringLiteral("\u00E9t\u00E9"), QStringLiteral("Valse")};
    const QList<bool> utf8{true, true, false, true};
    for (Filled f : {Filled::OneByOne, Filled::AllAtOnce, Filled::AllAtOnceThenOneMore}) {
        const char *name = f == Filled::OneByOne ? "one by one"
            : f == Filled::AllAtOnce             ? "all at once"
                                                 : "all at once, then one more";
        QTest::newRow(name) << f << added << expected << shown << utf8;
    }
}

// What a list box takes over from a string list: the texts as bytes and as shown, and whether
// the bytes are the shown text's UTF-8 (a Latin-1 name is not).
void tst_StringList::shownTexts()
{
    QFETCH(Filled, filled);
    QFETCH(QByteArrayList, added);
    QFETCH(QByteArrayList, expected);
    QFETCH(QStringList, shown);
    QFETCH(QList<bool>, utf8);
    TStringList list;
    if (filled == Filled::OneByOne) {
        for (const QByteArray &text : added)
            list.Add(text);
    } else if (filled == Filled::AllAtOnce) {
        list.AddAll(added);
    } else {
        // mid(1) leaves out the Latin-1 text, which Add then inserts alone. It belongs at index 2
        // of 4, between existing entries, so Shown, IsUtf8 and Keys must still line up with the
        // rows afterwards.
        list.AddAll(added.mid(1));
        QVERIFY(list.Add(added.first()));
    }
    QCOMPARE(rows(list), expected);
    for (int i = 0; i < list.Count(); ++i) {
        QCOMPARE(list.Shown(i), shown.at(i));
        QCOMPARE(list.IsUtf8(i), utf8.at(i));
        QCOMPARE(list.Keys(i).shown(), shown.at(i));
        QCOMPARE(list.Keys(i).compare(Toolkit::CollationKey(shown.at(i))), 0);
    }
    QVERIFY_THROWS_EXCEPTION(Toolkit::ListIndexError, list.Shown(list.Count()));
    QVERIFY_THROWS_EXCEPTION(Toolkit::ListIndexError, list.IsUtf8(-1));
    QVERIFY_THROWS_EXCEPTION(Toolkit::ListIndexError, list.Keys(list.Count()));
}

// Texts gathered in one buffer are added as the same texts in a list would be.
void tst_StringList::allAtOnceFromABuffer()
{
    // The lowercase spelling comes first in one pair and the capitalised one in the other, so the
    // result shows that arrival decides, not case.
    const QByteArrayList added{"valse", "Tango", "", "VALSE", "tango", "Polka", "\xE9t\xE9"};
    Toolkit::TextBuffer buffer;
    for (const QByteArray &text : added)
        buffer.append(text);
    // The buffer itself drops and sorts nothing: seven texts go in and seven come back. Only the
    // list filled from it is down to five rows.
    QCOMPARE(buffer.size(), added.size());
    for (qsizetype i = 0; i < added.size(); ++i)
        QCOMPARE(buffer.at(i).toByteArray(), added.at(i));
    TStringList list;
    list.AddAll(buffer);
    QCOMPARE(rows(list), (QByteArrayList{"", "\xE9t\xE9", "Polka", "Tango", "valse"}));
}

QTEST_GUILESS_MAIN(tst_StringList)
#include "tst_stringlist.moc"
