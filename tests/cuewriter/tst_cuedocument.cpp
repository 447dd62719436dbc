// SPDX-License-Identifier: GPL-3.0-or-later
#include "cuewriter/cuedocument.h"
#include "toolkit/savefile.h"

#include "cues/cuecursor.h"

#include "cueexample.h"
#include "fixture.h"

#include <QTest>

namespace {

// The first n letters of a..z repeated, so that where a long line was cut shows.
QByteArray letters(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += char('a' + i % 26);
    return out;
}

// One change to a document: a caption or a time set on a row, a row removed or added, a tap.
struct Edit
{
    enum Kind { Caption, Time, Remove, Insert, Tap };
    // Not explicit and with a default text, so that a table can write an edit as {Edit::Tap, 3000}
    // or {Edit::Remove, 3}.
    Edit(Kind k, int r, const QString &t = QString())
        : kind(k)
        , row(r)
        , text(t)
    {
    }
    Kind kind;
    int row; // the row, or the tap's position in ms, or the new row's tenths
    QString text;
};
using Edits = QList<Edit>;

// The edits run in order on the same document, so a row number counts the rows as the earlier
// edits left them. In "caption typed on a tap" the tap at 2000 ms becomes row 1, and the caption
// edit that follows names that row.
void apply(CueDocument &doc, const Edits &edits)
{
    for (const Edit &e : edits) {
        switch (e.kind) {
        case Edit::Caption:
            doc.setCaption(e.row, e.text);
            break;
        case Edit::Time:
            // The text holds tenths of a second as digits; toLongLong() gives 0 for anything else,
            // so a mistyped table entry would set time 0 without a word.
            doc.setTime(e.row, e.text.toLongLong());
            break;
        case Edit::Remove:
            doc.removeRow(e.row);
            break;
        case Edit::Insert:
            // Here the number is a time in tenths, not an index: {Edit::Insert, 15, " x"} asks for
            // a line at 1,5 s.
            doc.insertRow(e.row, e.text);
            break;
        case Edit::Tap:
            doc.addTap(e.row);
            break;
        }
    }
}

} // namespace

// Follows a cue file from its bytes to the rows of a CueDocument and back. An untouched document
// must give the same bytes and match the entries of the play's own reader; an edited one must
// change as little of the file as its edits need, or be refused with a message naming the line.
// Errors and warnings come from compose(), which hands back bytes and leaves the saving to a
// separate call.
class tst_CueDocument : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this after each data row. The position that Charge_textes() and Texte_suivant()
    // move is not held in this object, so without the reset it would carry over into the next row.
    void cleanup() { resetCueCursor(); }

    void roundTrip_data();
    void roundTrip();
    void edits_data();
    void edits();
    void refusals_data();
    void refusals();
    void unreadEnd();
};

// Every shape the reader takes in, read and written back unchanged: the same bytes, and rows
// that are the entries the play releases.
void tst_CueDocument::roundTrip_data()
{
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("worked example") << WorkedExample;
    QTest::newRow("CR LF") << QByteArray("1 a\r\n2 b\r\n");
    QTest::newRow("CR LF and LF mixed") << QByteArray("1 a\r\n2 b\n3 c\r\n");
    QTest::newRow("no final line end") << QByteArray("1 a\n2 b");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("empty lines") << QByteArray("1 a\n\n2 b\n\n");
    // One carriage return inside a line, two in a row before a line feed, and one alone at the
    // very end.
    QTest::newRow("carriage returns not before a line feed") << QByteArray("1 a\rb\n3 c\r\r\n\r");
    QTest::newRow("leading blanks and tabs")
        << QByteArray(" \t 15 x\n\t\t15\t x\n  123\tTournez\n007 x\n");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "12 Bonjour\r\n13 Au revoir\r\n");
    QTest::newRow("UTF-8") << QByteArray("10 Été\n20 Cœur brisé\n");
    QTest::newRow("Windows-1252") << QByteArray("10 \xC9t\xE9\n20 C\x9C"
                                                "ur bris\xE9\n");
    // 21474836 tenths are 2147483600 ms and still fit an int; one tenth more is 2147483700 ms and
    // does not, and the third number is too large even for 64 bits. The digits must come back as
    // they were all the same.
    QTest::newRow("times past 32-bit milliseconds")
        << QByteArray("21474836 x\n21474837 y\n99999999999999999999999 z\n");
    QTest::newRow("terminator line") << QByteArray("10 a\n16777215\n");
    QTest::newRow("terminator line, CR LF, no final line end") << QByteArray("10 a\r\n16777215");
    QTest::newRow("terminator line in the middle") << QByteArray("10 a\n16777215\n20 b\n");
    // Three characters of time and blank plus 250 letters make 253, so the line feed is the 254th
    // and still fits in the same read.
    QTest::newRow("253 characters") << "12 " + letters(250) + '\n';
    // The text alone fills a read of 254 characters, which leaves the line feed to the next read.
    QTest::newRow("254 characters") << "12 " + letters(251) + '\n';
    QTest::newRow("254 characters, no final line end") << "12 " + letters(251);
    QTest::newRow("254 characters, CR LF") << "12 " + letters(251) + "\r\n";
    // 300 characters are cut after 254; the other 46 and the line end make the next entry, one
    // without a time of its own.
    QTest::newRow("300 characters") << "12 " + letters(297) + "\n13 b\n";
    QTest::newRow("300 characters, CR LF") << "12 " + letters(297) + "\r\n13 b\r\n";
    // Cut twice: 254, 254 and 92 characters.
    QTest::newRow("600 characters, no final line end") << "12 " + letters(597);
    QTest::newRow("binary") << bytes(0, 255) + bytes(0, 255);
}

// The same file goes through two readers, CueDocument and the one the play uses, and their entries
// are compared side by side before the document is composed and saved.
void tst_CueDocument::roundTrip()
{
    QFETCH(QByteArray, file);
    TreeFixture tree;
    QVERIFY(tree.isValid());
    tree.add("Valse.txt", file);

    const CueDocument doc = CueDocument::read("Valse.txt");
    // Loading already makes the first entry current, so the loop compares first and steps
    // afterwards.
    Charge_textes("Valse.txt");
    for (const CueRow &row : doc.rows()) {
        // The cap is applied before the cast to int: 21474837 tenths would be 2147483700 ms, past
        // INT_MAX.
        QCOMPARE(Temps_texte, int(qMin<qint64>(row.tenths * 100, INT_MAX)));
        // QVERIFY leaves the function when it fails, so the next line never dereferences an empty
        // optional.
        QVERIFY(row.captionBytes.has_value());
        QCOMPARE(*row.captionBytes, Texte);
        Texte_suivant();
    }

    const CueDocument::Composed composed = doc.compose();
    QCOMPARE(composed.error, QString());
    QCOMPARE(composed.warnings, QStringList());
    // The result is a message, empty when the save succeeded.
    QCOMPARE(Toolkit::saveWithBackup("Valse.txt", composed.bytes), QString());
    QCOMPARE(tree.contents("Valse.txt"), file);
}

void tst_CueDocument::edits_data()
{
    QTest::addColumn<QByteArray>("file"); // a null text: no cue file yet
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    // Taps are rounded to the nearest tenth, halves up: 12340 ms gives 123, 3050 gives 31 and 3049
    // gives 30. They come out in time order although they were made in another.
    QTest::newRow("taps into a new file")
        << QByteArray() << Edits{{Edit::Tap, 12340}, {Edit::Tap, 3050}, {Edit::Tap, 3049}}
        << QByteArray("30\n31\n123\n") << none;
    QTest::newRow("taps between the lines, in time")
        << QByteArray("10 a\n50 b\n") << Edits{{Edit::Tap, 7000}, {Edit::Tap, 3000}}
        << QByteArray("10 a\n30\n50 b\n70\n") << none;
    QTest::newRow("a tap at a line's time comes after it")
        << QByteArray("10 a\n50 b\n") << Edits{{Edit::Tap, 1000}} << QByteArray("10 a\n10\n50 b\n")
        << none;
    // Released in file order: line 4 follows line 3 at 12,3 s whatever its own time.
    QTest::newRow("worked example, a tap at 10 s and at 12,5 s")
        << WorkedExample << Edits{{Edit::Tap, 10000}, {Edit::Tap, 12500}}
        << QByteArray("0 Bonjour\n"
                      "80 Un, deux, trois\n"
                      "100\n"
                      "  123\tTournez\n"
                      "Et on recommence\n"
                      "125\n"
                      "200\n"
                      "250 *\n")
        << none;
    QTest::newRow("CR LF kept for new lines") << QByteArray("10 a\r\n") << Edits{{Edit::Tap, 2000}}
                                              << QByteArray("10 a\r\n20\r\n") << none;
    // The old last line gains a line feed, since another now follows it, and the new last line
    // goes without.
    QTest::newRow("no final line end kept")
        << QByteArray("10 a") << Edits{{Edit::Tap, 2000}} << QByteArray("10 a\n20") << none;
    QTest::newRow("terminator line stays last")
        << QByteArray("10 a\n16777215\n") << Edits{{Edit::Tap, 5000}}
        << QByteArray("10 a\n50\n16777215\n") << none;
    // A read of 254 characters ends by itself, so "50" can follow directly; a line feed between
    // them would be read as an empty entry.
    QTest::newRow("a full read needs no line end")
        << "12 " + letters(251) << Edits{{Edit::Tap, 5000}} << "12 " + letters(251) + "50" << none;
    QTest::newRow("caption typed on a tap")
        << QByteArray("10 a\n") << Edits{{Edit::Tap, 2000}, {Edit::Caption, 1, "Tournez"}}
        << QByteArray("10 a\n20 Tournez\n") << none;
    // A changed caption has its line written anew: the leading blanks, the zeros and the tab of "
    // 007\tx" are gone. Lines left alone keep theirs.
    QTest::newRow("caption changed, the time as digits")
        << QByteArray("  007\tx\n") << Edits{{Edit::Caption, 0, "y"}} << QByteArray("7 y\n")
        << none;
    QTest::newRow("a new time moves the row and keeps its caption's bytes")
        << QByteArray("10 \xE9t\xE9\n20 b\n") << Edits{{Edit::Time, 0, "30"}}
        << QByteArray("20 b\n30 \xE9t\xE9\n") << none;
    QTest::newRow("caption beginning with a blank, behind a tab")
        << QByteArray() << Edits{{Edit::Insert, 15, " x"}} << QByteArray("15\t x\n") << none;
    QTest::newRow("the music's title")
        << QByteArray() << Edits{{Edit::Insert, 250, "*"}} << QByteArray("250 *\n") << none;
    // Rows count from 0, so row 3 is "Et on recommence", a line without a time.
    QTest::newRow("row removed") << WorkedExample << Edits{{Edit::Remove, 3}}
                                 << QByteArray("0 Bonjour\n"
                                               "80 Un, deux, trois\n"
                                               "  123\tTournez\n"
                                               "200\n"
                                               "250 *\n")
                                 << none;
    // Windows-1252 has œ as the byte 9C, so the file need not change its encoding.
    QTest::newRow("Windows-1252 kept where the captions fit")
        << QByteArray("10 \xE9t\xE9\n") << Edits{{Edit::Insert, 20, "Cœur"}}
        << QByteArray("10 \xE9t\xE9\n20 C\x9C"
                      "ur\n")
        << none;
    const QStringList toUtf8{QStringLiteral("La ligne 2 a un caractère que le codage "
                                            "Windows-1252 du fichier n'a pas : tout le fichier "
                                            "sera écrit en UTF-8.")};
    // Only the encoding of the old line changes: é goes from E9 to C3 A9, while its blanks and tab
    // stay.
    QTest::newRow("Windows-1252 to UTF-8 for a character it lacks")
        << QByteArray("  10\t\xE9t\xE9\n") << Edits{{Edit::Insert, 20, "→"}}
        << QByteArray("  10\tété\n20 →\n") << toUtf8;
    // Windows-1252 does hold these two characters, as C3 A9, but the same bytes are é in UTF-8 and
    // the caption would come back as another text.
    QTest::newRow("Windows-1252 to UTF-8 for a text that would read as UTF-8")
        << QByteArray("10 \xE9t\xE9\n") << Edits{{Edit::Insert, 20, "Ã©"}}
        << QByteArray("10 été\n20 Ã©\n") << toUtf8;
    QTest::newRow("UTF-8 file") << QByteArray("10 Été\n") << Edits{{Edit::Insert, 20, "Cœur"}}
                                << QByteArray("10 Été\n20 Cœur\n") << none;
}

// Taps and edits, saved: the bytes written, and what the editor warns of first.
void tst_CueDocument::edits()
{
    QFETCH(QByteArray, file);
    QFETCH(Edits, edits);
    QFETCH(QByteArray, written);
    QFETCH(QStringList, warnings);
    TreeFixture tree;
    QVERIFY(tree.isValid());
    // Null and empty differ here: a null array leaves the folder without the file, which existed()
    // must then report.
    if (!file.isNull())
        tree.add("Valse.txt", file);

    CueDocument doc = CueDocument::read("Valse.txt");
    QCOMPARE(doc.existed(), !file.isNull());
    apply(doc, edits);
    const CueDocument::Composed composed = doc.compose();
    QCOMPARE(composed.error, QString());
    QCOMPARE(composed.warnings, warnings);
    QCOMPARE(Toolkit::saveWithBackup("Valse.txt", composed.bytes), QString());
    QCOMPARE(tree.contents("Valse.txt"), written);
}

void tst_CueDocument::refusals_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<QString>("error");

    QTest::newRow("line break")
        << QByteArray("10 a\n20 b\n") << Edits{{Edit::Caption, 1, "Un\ndeux"}}
        << "Ligne 2 : le texte doit tenir sur une ligne, sans retour à la ligne.";
    QTest::newRow("carriage return")
        << QByteArray("10 a\n") << Edits{{Edit::Caption, 0, "Un\r"}}
        << "Ligne 1 : le texte doit tenir sur une ligne, sans retour à la ligne.";
    QTest::newRow("leading tab") << QByteArray("10 a\n") << Edits{{Edit::Caption, 0, "\tx"}}
                                 << "Ligne 1 : le texte ne peut pas commencer par une tabulation.";
    // "20 " and 251 letters make 254 bytes. The limit is 253 because the line feed has to fit in
    // the same read of 254.
    QTest::newRow("longer than a read")
        << QByteArray("10 a\n20 b\n") << Edits{{Edit::Caption, 1, QString(251, u'x')}}
        << "Ligne 2 : la ligne est trop longue (254 octets, 253 au plus).";
    // Half of a surrogate pair is no character by itself, so even UTF-8 has no form for it.
    QTest::newRow("a character no encoding holds")
        << QByteArray("10 a\n") << Edits{{Edit::Caption, 0, QString(QChar(0xD800)) + "x"}}
        << QStringLiteral("Ligne 1 : le caractère « %1 » ne peut pas être écrit dans le fichier.")
               .arg(QChar(0xD800));
    // Its own carriage return would go with the file's line feed that it now gets.
    QTest::newRow("a kept carriage return at a new time")
        << QByteArray("2 b\n1 a\r\r\n") << Edits{{Edit::Time, 1, "5"}}
        << "Ligne 2 : elle ne serait pas relue telle qu'elle est affichée ; modifiez-la ou "
           "supprimez-la.";
}

// A row that cannot be one line of the format is refused by its number, and nothing is written.
void tst_CueDocument::refusals()
{
    QFETCH(QByteArray, file);
    QFETCH(Edits, edits);
    QFETCH(QString, error);
    CueDocument doc = CueDocument::fromBytes(file);
    apply(doc, edits);
    // The edits report nothing themselves; a caption that cannot be written shows up only here.
    const CueDocument::Composed composed = doc.compose();
    QCOMPARE(composed.error, error);
}

// The end of a file that could not be read would be lost: the editor says so first.
void tst_CueDocument::unreadEnd()
{
    // The false marks the bytes as cut short. That is a warning and not an error: what was read is
    // still composed.
    const CueDocument doc = CueDocument::fromBytes("10 a\n", false);
    const CueDocument::Composed composed = doc.compose();
    QCOMPARE(composed.error, QString());
    QCOMPARE(composed.bytes, QByteArray("10 a\n"));
    QCOMPARE(composed.warnings,
             QStringList{"La fin du fichier n'a pas pu être lue : elle ne sera pas réécrite."});
}

QTEST_GUILESS_MAIN(tst_CueDocument)
#include "tst_cuedocument.moc"
