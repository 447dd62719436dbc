// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/collation.h"
#include "toolkit/text.h"

#include <QTest>

using Toolkit::Collation;
using Toolkit::CollationKey;

namespace {

// Decoding comes first, so the key depends on the text as shown and not on its bytes: C3 A9 and a
// lone E9 both become é and give equal keys.
CollationKey keyOf(const QByteArray &text)
{
    return CollationKey(Toolkit::decodeText(text));
}

} // namespace

// compare(), CollationKey and sortKey() are three routes to one order. Both tests send the same
// rows through all of them, so a change to one route that parts it from the others shows up here.
class tst_Collation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void order_data();
    void order();
    void sameText_data();
    void sameText();
};

void tst_Collation::order_data()
{
    // The list must rise strictly, because order() checks each pair and not just neighbours: six
    // texts make 15 pairs, and two equal texts would fail.
    QTest::addColumn<QByteArrayList>("ascending");

    QTest::newRow("the empty text first") << QByteArrayList{"", "a", "b"};
    // The blank has weight of its own: were it skipped, " 90" would land after "80" instead of
    // before the punctuation.
    QTest::newRow("blank-led text before punctuation, digits and letters")
        << QByteArrayList{"", " 90", "_a", "(x", "80", "a"};
    QTest::newRow("blank-led names") << QByteArrayList{"", " Intro", "Valse"};
    // The first characters decide, "1" before "8"; as numbers, 80 would come first.
    QTest::newRow("character by character, not as numbers") << QByteArrayList{"100", "120", "80"};
    QTest::newRow("letter case ignored") << QByteArrayList{"a", "B", "c"};
    // The literal is broken after \xA9 because the "c" that follows is a hexadecimal digit and
    // would be taken into the escape.
    QTest::newRow("accents beside the plain letter") << QByteArrayList{"ecole",
                                                                       "\xC3\xA9"
                                                                       "cole",
                                                                       "fleur", "zebre"};
    // E9 is not valid UTF-8 here and is read as é, which falls before "f". Compared as raw bytes
    // it would come after "zoo".
    QTest::newRow("a Latin-1 name as it is shown") << QByteArrayList{"\xE9t\xE9", "f", "zoo"};
    // A byte-order mark shows as nothing, but it is there.
    QTest::newRow("a byte-order mark alone is not the empty text")
        << QByteArrayList{"", "\xEF\xBB\xBF"};
}

// Every pair of the list, either way round, by compare() on bytes and on shown texts, by
// CollationKey and by sort keys.
void tst_Collation::order()
{
    QFETCH(QByteArrayList, ascending);
    for (qsizetype i = 0; i < ascending.size(); ++i) {
        for (qsizetype j = i + 1; j < ascending.size(); ++j) {
            const QByteArray &a = ascending[i], &b = ascending[j];
            const QByteArray pair = "[" + a + "] before [" + b + "]";
            QVERIFY2(Collation::compare(a, b) < 0, pair.constData());
            // The reverse call must give the opposite sign, or a sort built on compare() could not
            // rely on it.
            QVERIFY2(Collation::compare(b, a) > 0, pair.constData());
            QVERIFY2(Collation::compare(Toolkit::decodeText(a), Toolkit::decodeText(b)) < 0,
                     pair.constData());
            QVERIFY2(keyOf(a).compare(keyOf(b)) < 0, pair.constData());
            QVERIFY2(keyOf(b).compare(keyOf(a)) > 0, pair.constData());
            // The expected failure covers only the next check, so it must stay directly before the
            // sort key line. Continue lets the loop go on, and an unexpected pass would be
            // reported as a failure.
            QEXPECT_FAIL("a byte-order mark alone is not the empty text",
                         "a sort key passes over U+FEFF; compare() does not", Continue);
            QVERIFY2(Collation::sortKey(a).compare(Collation::sortKey(b)) < 0, pair.constData());
        }
    }
}

void tst_Collation::sameText_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("capitals") << QByteArray("valse") << QByteArray("VALSE") << true;
    QTest::newRow("one capital") << QByteArray("Valse") << QByteArray("valse") << true;
    QTest::newRow("Latin-1 capitals") << QByteArray("\xE9t\xE9") << QByteArray("\xC9T\xC9") << true;
    QTest::newRow("UTF-8 and Latin-1 spellings of one name")
        << QByteArray("\xC3\xA9t\xC3\xA9") << QByteArray("\xE9t\xE9") << true;
    QTest::newRow("an accent is no letter case") << QByteArray("ecole")
                                                 << QByteArray("\xC3\xA9"
                                                               "cole")
                                                 << false;
    QTest::newRow("a leading blank counts") << QByteArray(" 90") << QByteArray("90") << false;
    QTest::newRow("a byte-order mark counts")
        << QByteArray("\xEF\xBB\xBF") << QByteArray() << false;
}

void tst_Collation::sameText()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, same);
    QCOMPARE(Collation::compare(a, b) == 0, same);
    QCOMPARE(Collation::compare(b, a) == 0, same);
    QCOMPARE(keyOf(a).compare(keyOf(b)) == 0, same);
    // The first string must equal the row's name exactly. The three checks above have to hold for
    // that row too; only the sort keys are expected to differ from the wanted answer.
    QEXPECT_FAIL("a byte-order mark counts", "a sort key passes over U+FEFF; compare() does not",
                 Continue);
    QCOMPARE(Collation::sortKey(a).compare(Collation::sortKey(b)) == 0, same);
}

QTEST_GUILESS_MAIN(tst_Collation)
#include "tst_collation.moc"
