// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/collation.h"
#include "toolkit/text.h"

#include <QTest>

using Toolkit::CollationKey;
using Toolkit::CollationSort;

namespace {

CollationSort sorted(const QByteArrayList &texts)
{
    CollationSort order;
    for (const QByteArray &text : texts)
        order.add(text);
    order.sort();
    return order;
}

} // namespace

class tst_CollationSort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void order_data();
    void order();
    void keysCompareAsTheirTexts();
    void nothingToSort();
};

void tst_CollationSort::order_data()
{
    QTest::addColumn<QByteArrayList>("added");
    // The texts' numbers in order; a "=" before a number: equal to the text before it.
    QTest::addColumn<QStringList>("expected");

    // The order itself is the collation's (tst_collation); these rows are about the sort.
    QTest::newRow("shuffled") << QByteArrayList{"b", "80", "", "100", " 90", "a"}
                              << QStringList{"2", "4", "3", "1", "5", "0"};
    QTest::newRow("the empty text before one the locale ignores")
        << QByteArrayList{"\xEF\xBB\xBF", "a", ""} << QStringList{"2", "0", "1"};
    QTest::newRow("equal texts in the order added")
        << QByteArrayList{"valse", "Tango", "VALSE", "Valse", "tango"}
        << QStringList{"1", "=4", "0", "=2", "=3"};
    QTest::newRow("the same bytes twice")
        << QByteArrayList{"Polka", "Polka", "Mazurka"} << QStringList{"2", "0", "=1"};
    // Keys that tie on their first 8, 16 and 24 bytes, and every key shares its beginning.
    QTest::newRow("long names that differ late")
        << QByteArrayList{"Valse lente pour les petits 2", "Valse lente pour les petits 10",
                          "Valse lente pour les petits", "Valse lente pour les petits 1",
                          "VALSE LENTE POUR LES PETITS 2"}
        << QStringList{"2", "3", "1", "0", "=4"};
    QTest::newRow("a Latin-1 name beside its UTF-8 spelling and its capitals")
        << QByteArrayList{"\xE9t\xE9", "\xC3\xA9t\xC3\xA9", "ete", "\xC9T\xC9"}
        << QStringList{"2", "0", "=1", "=3"};
}

void tst_CollationSort::order()
{
    QFETCH(QByteArrayList, added);
    QFETCH(QStringList, expected);
    const CollationSort order = sorted(added);
    QStringList got;
    for (qsizetype place = 0; place < order.size(); ++place) {
        got << (order.sameAsPrevious(place) ? "=" : "") + QString::number(order.at(place));
        // Each text's own bytes come back beside it, those that are not UTF-8 too.
        QCOMPARE(order.bytesAt(place).toByteArray(), added.at(order.at(place)));
    }
    QCOMPARE(got, expected);
}

// A key from the sort compares with one worked out alone as their texts compare.
void tst_CollationSort::keysCompareAsTheirTexts()
{
    const QByteArrayList texts{"",          "\xEF\xBB\xBF", "Valse", "valse", "Valse lente",
                               "\xE9t\xE9", "Tango"};
    const CollationSort order = sorted(texts);
    for (qsizetype place = 0; place < order.size(); ++place) {
        const QByteArray text = texts.at(order.at(place));
        const CollationKey fromSort = order.keyAt(place, Toolkit::decodeText(text));
        QCOMPARE(fromSort.shown(), Toolkit::decodeText(text));
        for (const QByteArray &other : texts) {
            const CollationKey alone(Toolkit::decodeText(other));
            const QByteArray pair = "[" + text + "] against [" + other + "]";
            QVERIFY2(fromSort.compare(alone)
                         == CollationKey(Toolkit::decodeText(text)).compare(alone),
                     pair.constData());
        }
    }
}

void tst_CollationSort::nothingToSort()
{
    CollationSort order;
    order.sort();
    QCOMPARE(order.size(), 0);
    QVERIFY(!order.sameAsPrevious(0));
}

QTEST_GUILESS_MAIN(tst_CollationSort)
#include "tst_collationsort.moc"
