#include "toolkit/error.h"
#include "toolkit/stringlist.h"

#include <QTest>

using Toolkit::TStringList;

namespace {

QByteArrayList contents(const TStringList &list)
{
    QByteArrayList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.Strings(i);
    return out;
}

} // namespace

class tst_StringList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void order_data();
    void order();
    void duplicatesAreDropped();
    void indexOutOfRange();
};

void tst_StringList::order_data()
{
    QTest::addColumn<QByteArrayList>("added");
    QTest::addColumn<QByteArrayList>("expected");

    QTest::newRow("empty text first")
        << QByteArrayList{"b", "", "a"} << QByteArrayList{"", "a", "b"};
    QTest::newRow("blank-led text before letters, digits and punctuation")
        << QByteArrayList{"80", "_a", "a", "(x", " 90", ""}
        << QByteArrayList{"", " 90", "_a", "(x", "80", "a"};
    QTest::newRow("character by character, not as numbers")
        << QByteArrayList{"80", "120", "100"} << QByteArrayList{"100", "120", "80"};
    QTest::newRow("letter case ignored in the order")
        << QByteArrayList{"b", "C", "a"} << QByteArrayList{"a", "b", "C"};
    QTest::newRow("letter case: the first text added stays")
        << QByteArrayList{"valse", "Valse", "VALSE"} << QByteArrayList{"valse"};
    QTest::newRow("accents sort beside the plain letter") << QByteArrayList{"zebre", "fleur",
                                                                            "\xC3\xA9"
                                                                            "cole",
                                                                            "ecole"}
                                                          << QByteArrayList{"ecole",
                                                                            "\xC3\xA9"
                                                                            "cole",
                                                                            "fleur", "zebre"};
    QTest::newRow("a Latin-1 name sorts as it is shown")
        << QByteArrayList{"zoo", "f", "\xE9t\xE9"} << QByteArrayList{"\xE9t\xE9", "f", "zoo"};
    QTest::newRow("a Latin-1 name in capitals is the same name")
        << QByteArrayList{"\xE9t\xE9", "\xC9T\xC9"} << QByteArrayList{"\xE9t\xE9"};
    // A byte-order mark shows as nothing, but it is there.
    QTest::newRow("a byte-order mark alone is not the empty text")
        << QByteArrayList{"\xEF\xBB\xBF", ""} << QByteArrayList{"", "\xEF\xBB\xBF"};
}

void tst_StringList::order()
{
    QFETCH(QByteArrayList, added);
    QFETCH(QByteArrayList, expected);
    TStringList list;
    for (const QByteArray &text : added)
        list.Add(text);
    QCOMPARE(contents(list), expected);
}

void tst_StringList::duplicatesAreDropped()
{
    TStringList list;
    QVERIFY(list.Add("Polka"));
    QVERIFY(!list.Add("POLKA"));
    QVERIFY(!list.Add("Polka"));
    list.Clear();
    QVERIFY(list.Add("POLKA"));
    QCOMPARE(contents(list), QByteArrayList{"POLKA"});
}

void tst_StringList::indexOutOfRange()
{
    TStringList list;
    list.Add("a");
    QVERIFY_THROWS_EXCEPTION(Toolkit::ListIndexError, list.Strings(1));
    QVERIFY_THROWS_EXCEPTION(Toolkit::ListIndexError, list.Strings(-1));
}

QTEST_GUILESS_MAIN(tst_StringList)
#include "tst_stringlist.moc"
