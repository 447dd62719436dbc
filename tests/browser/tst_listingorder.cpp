// SPDX-License-Identifier: GPL-3.0-or-later
// The listings sort through collation keys worked out once per text; this proves, on random
// names, that they come out in the very order that the plain comparison of two texts gives.

#include "browser/fichiers.h"
#include "library/liste.h"
#include "library/naming.h"
#include "toolkit/collation.h"
#include "toolkit/filesearch.h"
#include "toolkit/listbox.h"
#include "toolkit/stringlist.h"
#include "toolkit/text.h"

#include "browserfixture.h"
#include "fixture.h"

#include <QRandomGenerator>
#include <QTest>

using Toolkit::Collation;
using Toolkit::CollationKey;

namespace {

// Names made of the pieces that collation treats unlike bytes: letter case, accents written
// as UTF-8 and as Latin-1 (which turns the whole name into Windows-1252), letters that fold to
// two, digits, blanks and punctuation, and characters the locale ignores altogether.
QByteArray randomName(QRandomGenerator &random)
{
    static const QByteArrayList pieces = {"a",        "A",
                                          "e",        "E",
                                          "\xC3\xA9", "\xC3\x89",
                                          "\xE9",     "\xC9",
                                          "ss",       "\xC3\x9F",
                                          "oe",       "\xC5\x93",
                                          "\x9C",     "0",
                                          "1",        "9",
                                          "10",       " ",
                                          "_",        "-",
                                          "(",        "\xEF\xBB\xBF",
                                          "\x01",     "Valse"};
    QByteArray name;
    for (int n = random.bounded(6); n > 0; --n)
        name += pieces.at(random.bounded(int(pieces.size())));
    return name;
}

// Random names, with repeats and the same names in other letter case among them.
QByteArrayList randomNames(quint32 seed, int count)
{
    QRandomGenerator random(seed);
    QByteArrayList names;
    while (names.size() < count) {
        const int kind = names.isEmpty() ? 0 : random.bounded(10);
        const QByteArray earlier =
            names.isEmpty() ? QByteArray() : names.at(random.bounded(int(names.size())));
        names << (kind == 0 ? earlier : kind == 1 ? earlier.toUpper() : randomName(random));
    }
    return names;
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// Where the plain comparison puts a text added to a sorted list: after every text that does
// not sort after it.
qsizetype placeOf(const QByteArrayList &list, const QByteArray &text)
{
    qsizetype i = 0;
    while (i < list.size() && Collation::compare(list.at(i), text) <= 0)
        ++i;
    return i;
}

// A sorted list that drops a text equal to one it holds, built with the plain comparison.
void addIgnoringDuplicates(QByteArrayList &list, const QByteArray &text)
{
    for (const QByteArray &held : std::as_const(list))
        if (Collation::compare(held, text) == 0)
            return;
    list.insert(placeOf(list, text), text);
}

void seeds()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u})
        QTest::addRow("seed %u", seed) << seed;
}

QByteArrayList items(const Toolkit::TListBox &list)
{
    QByteArrayList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.Items(i);
    return out;
}

QByteArrayList contents(const Toolkit::TStringList &list)
{
    QByteArrayList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.Strings(i);
    return out;
}

} // namespace

class tst_ListingOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { createListe(); }
    void cleanupTestCase() { deleteListe(); }
    void keysCompareAsTheTexts_data() { seeds(); }
    void keysCompareAsTheTexts();
    void stringList_data() { seeds(); }
    void stringList();
    void sortedListBox_data() { seeds(); }
    void sortedListBox();
    void affiche_data() { seeds(); }
    void affiche();
    void collationSort_data() { seeds(); }
    void collationSort();
    void listBoxAllAtOnce_data() { seeds(); }
    void listBoxAllAtOnce();
};

void tst_ListingOrder::keysCompareAsTheTexts()
{
    QFETCH(quint32, seed);
    const QByteArrayList names = randomNames(seed, 120);
    QList<CollationKey> keys;
    for (const QByteArray &name : names)
        keys << CollationKey(Toolkit::decodeText(name));
    for (int i = 0; i < names.size(); ++i)
        for (int j = 0; j < names.size(); ++j)
            if (sign(keys[i].compare(keys[j])) != sign(Collation::compare(names[i], names[j])))
                QFAIL(qPrintable("\"" + names[i].toHex(' ') + "\" against \"" + names[j].toHex(' ')
                                 + '"'));
}

void tst_ListingOrder::stringList()
{
    QFETCH(quint32, seed);
    const QByteArrayList names = randomNames(seed, 200);
    Toolkit::TStringList list;
    QByteArrayList expected;
    for (const QByteArray &name : names) {
        const qsizetype before = expected.size();
        addIgnoringDuplicates(expected, name);
        QCOMPARE(list.Add(name), expected.size() > before);
    }
    QCOMPARE(contents(list), expected);

    // All at once, into an empty list and into one that holds texts already; one by one after
    // all at once.
    Toolkit::TStringList all;
    all.AddAll(names);
    QCOMPARE(contents(all), expected);
    Toolkit::TStringList halves;
    halves.AddAll(names.mid(0, 100));
    halves.AddAll(names.mid(100));
    QCOMPARE(contents(halves), expected);
    Toolkit::TStringList then;
    then.AddAll(names.mid(0, 100));
    QByteArrayList thenExpected;
    for (const QByteArray &name : names.mid(0, 100))
        addIgnoringDuplicates(thenExpected, name);
    QCOMPARE(contents(then), thenExpected);
    for (const QByteArray &name : names.mid(100)) {
        const qsizetype before = thenExpected.size();
        addIgnoringDuplicates(thenExpected, name);
        QCOMPARE(then.Add(name), thenExpected.size() > before);
    }
    QCOMPARE(contents(then), expected);
}

// Equal texts stay in the order they were added, whether the caller hands a key over or not.
void tst_ListingOrder::sortedListBox()
{
    QFETCH(quint32, seed);
    Toolkit::TListBox list;
    list.setSorted(true);
    QByteArrayList expected;
    bool withKey = false;
    for (const QByteArray &name : randomNames(seed, 200)) {
        expected.insert(placeOf(expected, name), name);
        if ((withKey = !withKey))
            list.Add(name, CollationKey(Toolkit::decodeText(name)));
        else
            list.Add(name);
    }
    QCOMPARE(items(list), expected);
}

void tst_ListingOrder::affiche()
{
    QFETCH(quint32, seed);
    TreeFixture dir;
    QVERIFY(dir.isValid());
    const QByteArrayList names = randomNames(seed, 150);
    for (int i = 0; i < names.size(); ++i)
        dir.add("Dossier/" + names[i] + '_' + QByteArray::number(i) + ".wav");

    // The music of each file, in the order the folder gives them, into a list sorted the
    // plain way.
    QByteArrayList expected;
    {
        Toolkit::FileSearch search("Dossier/*.wav", Toolkit::SearchFilter::FilesOnly);
        Toolkit::SearchEntry entry;
        while (search.next(entry))
            addIgnoringDuplicates(expected, Library::musicName(entry.name));
    }
    QWidget window;
    TFichiers *list = sortedFichiers(&window, {0, 0, 200, 400});
    list->Affiche("Dossier/");
    QCOMPARE(items(*list), expected);
    QCOMPARE(list->ItemIndex(), -1);
}

// The sort of many texts at once puts them where one by one the plain comparison does, equal
// ones in the order they came.
void tst_ListingOrder::collationSort()
{
    QFETCH(quint32, seed);
    const QByteArrayList names = randomNames(seed, 300);
    Toolkit::CollationSort order;
    for (const QByteArray &name : names)
        order.add(name);
    order.sort();
    QByteArrayList expected;
    for (const QByteArray &name : names)
        expected.insert(placeOf(expected, name), name);
    QByteArrayList got;
    for (qsizetype place = 0; place < order.size(); ++place) {
        got << names.at(order.at(place));
        QCOMPARE(order.sameAsPrevious(place),
                 place > 0 && Collation::compare(got.at(place - 1), got.at(place)) == 0);
    }
    QCOMPARE(got, expected);
}

// A string list handed to a list box at once gives the rows that adding its texts one by one
// gives, into an empty list box and into one that holds rows already.
void tst_ListingOrder::listBoxAllAtOnce()
{
    QFETCH(quint32, seed);
    const QByteArrayList names = randomNames(seed, 200);
    for (qsizetype before : {0, 1, 50}) {
        Toolkit::TStringList texts;
        texts.AddAll(names.mid(before));
        Toolkit::TListBox atOnce, oneByOne;
        atOnce.setSorted(true);
        oneByOne.setSorted(true);
        for (const QByteArray &name : names.mid(0, before)) {
            atOnce.Add(name);
            oneByOne.Add(name);
        }
        atOnce.AddAll(texts);
        for (int i = 0; i < texts.Count(); ++i)
            oneByOne.Add(texts.Strings(i));
        QCOMPARE(items(atOnce), items(oneByOne));
    }
}

QTEST_MAIN(tst_ListingOrder)
#include "tst_listingorder.moc"
