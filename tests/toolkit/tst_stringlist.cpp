// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/error.h"
#include "toolkit/stringlist.h"

#include "listrows.h"

#include <QTest>

using Toolkit::TStringList;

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
    list.Clear();
    QVERIFY(list.Add("POLKA"));
    QCOMPARE(rows(list), QByteArrayList{"POLKA"});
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
