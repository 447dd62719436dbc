// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/liste.h"
#include "library/naming.h"
#include "library/variants.h"

#include "entries.h"
#include "fixture.h"

#include <QFile>
#include <QTest>

namespace {

// What Liste_vitesses did to the window, in order: "enable", "clear", then one row each.
struct Recorder
{
    // Keeps growing through a "clear", which empties only the rows, so the order and number of
    // calls can still be checked afterwards.
    QByteArrayList calls;
    QByteArrayList rows;
    VariantListControls controls()
    {
        // The callbacks are given by position: enable, clear, add. They capture this, so the
        // Recorder must outlive the controls it hands out.
        return {[this] { calls << "enable"; },
                [this] {
                    calls << "clear";
                    rows.clear();
                },
                [this](const QByteArray &row) {
                    calls << "add";
                    rows << row;
                }};
    }
};

// The entries are not in the order expected of the rows, and "Notes.txt" is a cue-like file
// without a WAV, which must not make "Notes" a music with rows.
const QByteArrayList Valses = {
    "Valses/Mazurka.wav",
    "Valses/Mazurka.txt",
    "Valses/Polka_rapide_2.wav",
    "Valses/Valse lente.wav",
    "Valses/Valse lente_ 90.wav",
    "Valses/Valse lente_100.wav",
    "Valses/Valse lente_80.wav",
    "Valses/Valse lente_80.txt",
    "Valses/Valse viennoise_ 160.wav",
    "Valses/Valse viennoise_180.wav",
    "Valses/Notes.txt",
    "Valses/Anciennes/",
};

// Most entries share the music "Valse" so that one listing meets them together. "valse_70.wav"
// differs only in its first letter and must stay out of that listing, and the final "/" sets
// "Valse_dossier.wav/" apart as a folder despite its extension.
const QByteArrayList Odd = {
    "Odd/Valse.wav",
    "Odd/Valse_lente_2.wav",
    "Odd/Valse_80.WAV",
    "Odd/Valse_.wav",
    "Odd/Valse_80.wav.wav",
    "Odd/Valse_ rapide .wav",
    "Odd/Valse_\xE9t\xE9.wav",
    "Odd/valse_70.wav",
    "Odd/Valse_dossier.wav/",
    "Odd/_essai.wav",
    "Odd/_ .wav",
    "Odd/.wav",
    "Odd/Tango_ .wav",
    "Odd/Tango_1.wav",
    "Odd/Seul_80.WAV",
};

// A variant that shows as nothing at all: a byte-order mark.
const QByteArrayList Invisible = {
    "Invisible/Valse.wav",
    "Invisible/Valse_\xEF\xBB\xBF.wav",
};

} // namespace

class tst_Variants : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void variants_data();
    void variants();
    void unreadableFolder();

private:
    TreeFixture *m_tree = nullptr;
};

// Liste has to exist before any call to Liste_vitesses, and the tree before the special entries,
// which are placed in its "Odd" folder. A link's relative target is resolved from the link's own
// folder, so "Valse_lien.wav" reaches "Odd/Valse_lente_2.wav", while "nowhere.wav" matches nothing
// and leaves its link broken.
void tst_Variants::initTestCase()
{
    Liste = new Toolkit::TStringList;
    m_tree = new TreeFixture(Valses + Odd + Invisible);
    QVERIFY(m_tree->isValid());
    QVERIFY(makeFifo("Odd/Valse_fifo.wav"));
    QVERIFY(makeSocket("Odd/Valse_socket.wav"));
    QVERIFY(makeSymlink("nowhere.wav", "Odd/Valse_cass\xE9.wav"));
    QVERIFY(makeSymlink("Valse_lente_2.wav", "Odd/Valse_lien.wav"));
}

void tst_Variants::cleanupTestCase()
{
    delete m_tree;
    delete Liste;
    Liste = nullptr;
}

// Rows are ordered as text, not as numbers: "100" comes before "80". They are not in plain byte
// order either, since "\xE9t\xE9" comes before "lente_2" although the byte E9 is greater than "l".
// In "Odd", the files "Valse.wav", "Valse_80.WAV" and "Valse_.wav" all cut to an empty variant and
// share one row.
void tst_Variants::variants_data()
{
    QTest::addColumn<QByteArray>("repertoire");
    QTest::addColumn<QByteArray>("musique");
    QTest::addColumn<QByteArrayList>("rows");
    QTest::addColumn<QByteArrayList>("plays"); // the WAV file of each row
    QTest::addColumn<QByteArrayList>("cues"); // the cue files found for the rows

    // A list holding one empty string means one row, the plain file; an empty list means no row at
    // all.
    QTest::newRow("Mazurka: its plain file")
        << QByteArray("Valses/") << QByteArray("Mazurka") << QByteArrayList{""}
        << QByteArrayList{"Valses/Mazurka.wav"} << QByteArrayList{"Valses/Mazurka.txt"};
    QTest::newRow("Polka: one variant")
        << QByteArray("Valses/") << QByteArray("Polka") << QByteArrayList{"rapide_2"}
        << QByteArrayList{"Valses/Polka_rapide_2.wav"} << QByteArrayList{};
    QTest::newRow("Valse lente: plain file, then the marked default, then as text")
        << QByteArray("Valses/") << QByteArray("Valse lente")
        << QByteArrayList{"", " 90", "100", "80"}
        << QByteArrayList{"Valses/Valse lente.wav", "Valses/Valse lente_ 90.wav",
                          "Valses/Valse lente_100.wav", "Valses/Valse lente_80.wav"}
        << QByteArrayList{"Valses/Valse lente_80.txt"};
    QTest::newRow("Valse viennoise: the marked default first")
        << QByteArray("Valses/") << QByteArray("Valse viennoise") << QByteArrayList{" 160", "180"}
        << QByteArrayList{"Valses/Valse viennoise_ 160.wav", "Valses/Valse viennoise_180.wav"}
        << QByteArrayList{};
    QTest::newRow("a music that has no file")
        << QByteArray("Valses/") << QByteArray("Notes") << QByteArrayList{} << QByteArrayList{}
        << QByteArrayList{};
    QTest::newRow("a missing folder") << QByteArray("Gone/") << QByteArray("Mazurka")
                                      << QByteArrayList{} << QByteArrayList{} << QByteArrayList{};

    // Variant texts are cut by the rules whatever they give; a ".WAV", an "_" right before the
    // extension and a ".wav.wav" all merge with the plain file's empty row or another one.
    // Blanks stay, bytes stay; folders, fifos, sockets and broken links are passed over; a
    // link to a file is a file; the music's own letter case is kept.
    QTest::newRow("odd names") << QByteArray("Odd/") << QByteArray("Valse")
                               << QByteArrayList{"",          " rapide ", "80",
                                                 "\xE9t\xE9", "lente_2",  "lien"}
                               << QByteArrayList{"Odd/Valse.wav",         "Odd/Valse_ rapide .wav",
                                                 "Odd/Valse_80.wav",      "Odd/Valse_\xE9t\xE9.wav",
                                                 "Odd/Valse_lente_2.wav", "Odd/Valse_lien.wav"}
                               << QByteArrayList{};
    QTest::newRow("the plain file marked as default")
        << QByteArray("Odd/") << QByteArray("Tango") << QByteArrayList{" ", "1"}
        << QByteArrayList{"Odd/Tango_ .wav", "Odd/Tango_1.wav"} << QByteArrayList{};
    // The variant of "Seul_80.WAV" is cut to nothing, so the path rebuilt from the row is
    // "Odd/Seul.wav", which is not in the tree. Only the path is compared, not whether the file
    // exists.
    QTest::newRow("only a .WAV variant: one empty row, which plays the missing plain file")
        << QByteArray("Odd/") << QByteArray("Seul") << QByteArrayList{""}
        << QByteArrayList{"Odd/Seul.wav"} << QByteArrayList{};
    QTest::newRow("a variant that shows as nothing still follows the plain file")
        << QByteArray("Invisible/") << QByteArray("Valse") << QByteArrayList{"", "\xEF\xBB\xBF"}
        << QByteArrayList{"Invisible/Valse.wav", "Invisible/Valse_\xEF\xBB\xBF.wav"}
        << QByteArrayList{};
    // The file named ".wav" is hidden here, so the empty name has no plain file.
    QTest::newRow("the music with the empty name")
        << QByteArray("Odd/") << QByteArray() << QByteArrayList{" ", "essai"}
        << QByteArrayList{"Odd/_ .wav", "Odd/_essai.wav"} << QByteArrayList{};
}

// Lists one music, checks what reached the window, then rebuilds the paths of each row as a
// selection would, tying the row texts to the naming functions.
void tst_Variants::variants()
{
    QFETCH(QByteArray, repertoire);
    QFETCH(QByteArray, musique);
    QFETCH(QByteArrayList, rows);
    QFETCH(QByteArrayList, plays);
    QFETCH(QByteArrayList, cues);

    Recorder window;
    // Stale content is put in both the window and the shared Liste, so a listing that failed to
    // clear the one, or let the other through, would show an extra row.
    window.rows = {"left over"};
    Liste->Add("left over");
    Liste_vitesses(repertoire, musique, window.controls());

    QCOMPARE(window.rows, rows);
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    QCOMPARE(window.calls.mid(0, 2), (QByteArrayList{"enable", "clear"}));
    // With the rows already matched, this total leaves room for nothing but one "add" per row
    // after the first two calls: four rows of "Valse lente" make six calls.
    QCOMPARE(window.calls.size(), 2 + rows.size());
    QByteArrayList found;
    // QCOMPARE leaves the function on a mismatch, so here the expected rows equal those in the
    // window and can stand in for them.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(Library::wavFileName(repertoire, musique, rows[i]), plays[i]);
        const QByteArray cue = Library::cueFileName(repertoire, musique, rows[i]);
        // A missing cue file is no error, it is just not collected. Of the four cue paths for
        // "Valse lente", only the one for "80" exists.
        if (QFile::exists(QFile::decodeName(cue)))
            found << cue;
    }
    QCOMPARE(found, cues);
}

// The folder holds two files that would otherwise give rows, so an empty result comes from the
// failed reading. The window must still be enabled and cleared. The guard is declared after the
// tree and so is destroyed before it.
void tst_Variants::unreadableFolder()
{
    TreeFixture tree({"Locked/Valse.wav", "Locked/Valse_80.wav"});
    UnreadableFolder locked("Locked");
    QVERIFY(locked.isValid());
    Recorder window;
    Liste_vitesses("Locked/", "Valse", window.controls());
    QCOMPARE(window.calls, (QByteArrayList{"enable", "clear"}));
}

QTEST_GUILESS_MAIN(tst_Variants)
#include "tst_variants.moc"
