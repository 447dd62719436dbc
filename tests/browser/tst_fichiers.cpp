// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/fichiers.h"
#include "library/liste.h"
#include "toolkit/error.h"
#include "toolkit/text.h"

#include "browserfixture.h"
#include "entries.h"
#include "errorboxes.h"
#include "fixture.h"
#include "listrows.h"

#include <QSignalSpy>
#include <QTest>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The first name of a folder that the file system hands out among the given ones.
QByteArray firstListed(const QByteArray &folder, const QByteArrayList &names)
{
    // readdir gives names in the file system's own order, which is neither sorted nor the same
    // everywhere. The test of merged names has to ask for that order, as it cannot assume one.
    DIR *dir = ::opendir(folder.constData());
    QByteArray first;
    // When the folder cannot be opened, dir is null, the loop ends at once and the result is an
    // empty name.
    while (dirent *e = dir ? ::readdir(dir) : nullptr) {
        if (names.contains(e->d_name)) {
            // The name is copied into first before closedir, because the entry belongs to the
            // directory stream and is gone with it.
            first = e->d_name;
            break;
        }
    }
    // closedir must not be given a null pointer.
    if (dir)
        ::closedir(dir);
    return first;
}

} // namespace

// Every test gets a new tree of files, window, list and edit from init(), while the global Liste
// is shared by all of them. Affiche fills both the list on screen and Liste, so the tests look at
// both.
class tst_Fichiers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void affiche_data();
    void affiche();
    void lettersCaseMergeAsFirstFound();
    void listingIsFreshAndUnselected();
    void pathWithoutSeparator_data();
    void pathWithoutSeparator();
    void unreadableFolder();
    void picking_data();
    void picking();
    void pickingWithoutEdit();
    void clickWithoutSelection();

private:
    // Owns the list and the edit, which are created as its children; deleting the window deletes
    // them, and they must not be deleted separately.
    QWidget *m_window = nullptr;
    TFichiers *m_list = nullptr;
    Toolkit::TEdit *m_edit = nullptr;
    TreeFixture *m_tree = nullptr;
};

void tst_Fichiers::initTestCase()
{
    createListe();
}

void tst_Fichiers::cleanupTestCase()
{
    deleteListe();
}

// Runs before every row of a table as well as before every plain test, so no files or rows are
// carried over.
void tst_Fichiers::init()
{
    m_tree = new TreeFixture;
    QVERIFY(m_tree->isValid());
    m_window = new QWidget;
    m_window->resize(400, 400);
    m_list = sortedFichiers(m_window, {0, 0, 200, 400});
    m_edit = addEdit(m_window, {200, 0, 200, 30});
    // The link through which a click on a row hands its name to the edit; one test sets it back to
    // null.
    m_list->Edit_nom = m_edit;
}

void tst_Fichiers::cleanup()
{
    // The window goes first, so the list no longer exists when its files are removed.
    delete m_window;
    delete m_tree;
}

void tst_Fichiers::affiche_data()
{
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArrayList>("expected");

    // A row is the file name up to its first underscore, without the extension: the three Valse
    // files share one row. The .txt file and the folder give none, so the second Tango adds
    // nothing.
    QTest::newRow("one row per music, sorted")
        << QByteArrayList{"Valses/Valse.wav",   "Valses/Valse_lent.wav", "Valses/Valse_ rapide.wav",
                          "Valses/Tango_1.wav", "Valses/Tango_2.txt",    "Valses/Anciennes/"}
        << QByteArray("Valses/") << QByteArrayList{"Tango", "Valse"};
    // The extension matches in capitals too, a leading blank is kept, and an accent makes another
    // name: bourree and its accented form stay two rows. The literals are split after \xA9 because
    // the e that follows would be read as one more hex digit.
    QTest::newRow("blanks, several underscores, capitals")
        << QByteArrayList{"F/Valse lente_1.wav", "F/ Intro.wav", "F/Polka_rapide_2.wav",
                          "F/Bourr\xC3\xA9"
                          "e.WAV",
                          "F/bourree_1.wav"}
        << QByteArray("F/")
        << QByteArrayList{" Intro", "bourree",
                          "Bourr\xC3\xA9"
                          "e",
                          "Polka", "Valse lente"};
    // Nothing stands before the underscore, so the name is empty; it still gets a row and sorts
    // first.
    QTest::newRow("leading underscore: the empty name")
        << QByteArrayList{"F/_essai.wav", "F/Valse.wav"} << QByteArray("F/")
        << QByteArrayList{"", "Valse"};
    // \xE9 alone is not valid UTF-8. The names must pass through as bytes, since decoding and
    // encoding them again could change them and the file would no longer be found.
    QTest::newRow("names that are not UTF-8, as they are")
        << QByteArrayList{"\xC9t\xE9/\xE9t\xE9.wav", "\xC9t\xE9/\xE0 deux_1.wav"}
        << QByteArray("\xC9t\xE9/") << QByteArrayList{"\xE0 deux", "\xE9t\xE9"};
    // A leading dot hides a file even when it ends in .wav, and a folder named Dossier.wav is no
    // music. One plain file is left.
    QTest::newRow("hidden files and folders named like WAV files")
        << QByteArrayList{"F/.Cache.wav", "F/.wav", "F/Dossier.wav/", "F/.Cach\xE9/Valse.wav",
                          "F/Valse.wav"}
        << QByteArray("F/") << QByteArrayList{"Valse"};
    QTest::newRow("a sub-folder's files are not listed")
        << QByteArrayList{"F/Sous/Valse.wav", "F/Polka.wav"} << QByteArray("F/")
        << QByteArrayList{"Polka"};
    QTest::newRow("no WAV file") << QByteArrayList{"F/Notes.txt", "F/Valse.wav.txt"}
                                 << QByteArray("F/") << QByteArrayList{};
    // A folder that does not exist gives an empty list and no error.
    QTest::newRow("missing folder") << QByteArrayList{} << QByteArray("Gone/") << QByteArrayList{};
    // What follows the last separator is cut off, so the x is ignored: the files of A/B/ are
    // listed and the one in A/ is not.
    QTest::newRow("path cut back to its folder") << QByteArrayList{"A/B/Valse.wav", "A/Polka.wav"}
                                                 << QByteArray("A/B/x") << QByteArrayList{"Valse"};
}

void tst_Fichiers::affiche()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(QByteArray, path);
    QFETCH(QByteArrayList, expected);
    // An entry ending in a slash is made as a folder, the others as files.
    for (const QByteArray &e : entries)
        e.endsWith('/') ? m_tree->addFolder(e) : m_tree->add(e);

    m_list->Affiche(path);
    QCOMPARE(rows(*m_list), expected);
    QCOMPARE(rows(*Liste), expected);
    // Expected is the path up to and including its last slash: A/B/x leaves A/B/.
    QCOMPARE(m_list->Repertoire_affiche, path.left(path.lastIndexOf('/') + 1));
}

void tst_Fichiers::lettersCaseMergeAsFirstFound()
{
    m_tree->add("F/valse_lent.wav");
    m_tree->add("F/Valse_vif.wav");
    // Asked after both files exist and just before the listing, with no change to the folder in
    // between that could alter the order.
    const QByteArray first = firstListed("F", {"valse_lent.wav", "Valse_vif.wav"});
    m_list->Affiche("F/");
    // Names that differ in case alone share one row, spelled as the first file found. Both
    // spellings have five letters before the underscore, so left(5) fits either.
    QCOMPARE(rows(*m_list), QByteArrayList{first.left(5)});
}

void tst_Fichiers::listingIsFreshAndUnselected()
{
    m_tree->add("F/Valse.wav");
    m_tree->add("F/Polka.wav");
    // Names ending in .wav that are no regular files: a fifo, a socket and a link to nothing are
    // left out. The link to Valse.wav leads to a regular file and is listed under its own name.
    QVERIFY(makeFifo("F/Tube.wav"));
    QVERIFY(makeSocket("F/Prise.wav"));
    QVERIFY(makeSymlink("Absent.wav", "F/Lien.wav"));
    QVERIFY(makeSymlink("Valse.wav", "F/Copie.wav"));
    ::chmod("F/Polka.wav", 0444);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The spy is set before the first listing, so it also covers the selection made by the program
    // below: neither setItemIndex nor Affiche may raise a click.
    QSignalSpy clicks(m_list, &Toolkit::TListBox::Click);

    m_list->Affiche("F/");
    QCOMPARE(rows(*m_list), (QByteArrayList{"Copie", "Polka", "Valse"}));
    // Selects Polka, whose file is then removed. A selection kept by its row number would now be
    // on Mazurka, which nobody picked.
    m_list->setItemIndex(1);
    m_edit->setText("Polka");

    // Relisting picks up what changed on disk, selects nothing and leaves the edit alone.
    m_tree->remove("F/Polka.wav");
    m_tree->add("F/Mazurka_1.wav");
    m_list->Affiche("F/");
    QCOMPARE(rows(*m_list), (QByteArrayList{"Copie", "Mazurka", "Valse"}));
    QCOMPARE(m_list->ItemIndex(), -1);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(m_edit->Text(), QByteArray("Polka"));

    // A folder deleted since empties the list.
    m_list->Affiche("Gone/");
    // Both lists had three rows before, so this shows that they are emptied and not left as they
    // were.
    QCOMPARE(m_list->Count(), 0);
    QCOMPARE(Liste->Count(), 0);
}

void tst_Fichiers::pathWithoutSeparator_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("a name") << QByteArray("Valses");
    QTest::newRow("the empty path") << QByteArray();
}

void tst_Fichiers::pathWithoutSeparator()
{
    QFETCH(QByteArray, path);
    m_tree->add("Valses/Valse.wav");
    m_tree->add("Polka.wav");
    m_list->Affiche("Valses/");
    // One good listing comes first, so there are rows to lose and a folder name to keep when the
    // next call fails.
    QCOMPARE(m_list->Count(), 1);

    // Without a slash there is no folder to cut the path back to, and the error goes to the
    // caller. By then both lists are already empty, while Repertoire_affiche still names the last
    // folder shown.
    QVERIFY_THROWS_EXCEPTION(Toolkit::RangeError, m_list->Affiche(path));
    QCOMPARE(m_list->Count(), 0);
    QCOMPARE(Liste->Count(), 0);
    QCOMPARE(m_list->Repertoire_affiche, QByteArray("Valses/"));
}

void tst_Fichiers::unreadableFolder()
{
    m_tree->add("Locked/Valse.wav");
    UnreadableFolder locked("Locked");
    QVERIFY(locked.isValid());
    m_list->Affiche("Locked/");
    QCOMPARE(m_list->Count(), 0);
    // The folder is taken over although nothing could be read from it, unlike a path without a
    // slash, which leaves the earlier one in place.
    QCOMPARE(m_list->Repertoire_affiche, QByteArray("Locked/"));
}

void tst_Fichiers::picking_data()
{
    QTest::addColumn<QByteArray>("editBefore");
    QTest::addColumn<int>("selectedBefore"); // -1: as after the play start cleared it
    QTest::addColumn<QByteArrayList>("keys"); // "row N" clicks row N, else an arrow key
    QTest::addColumn<QByteArrayList>("texts"); // the edit's text at each of its changes

    // Rows count from 0 in sorted order: Mazurka, Polka, Zo\xE9. The list of texts records every
    // change of the edit, so an empty one means that no change was signalled at all.
    QTest::newRow("another music")
        << QByteArray("Mazurka") << 0 << QByteArrayList{"row 2"} << QByteArrayList{"Zo\xE9"};
    QTest::newRow("the music already named, row selected")
        << QByteArray("Polka") << 1 << QByteArrayList{"row 1"} << QByteArrayList{};
    QTest::newRow("the music already named, no row selected")
        << QByteArray("Polka") << -1 << QByteArrayList{"row 1"} << QByteArrayList{};
    // From row 0 the keys lead to rows 1, 2 and 1. Each step hands over its name, as a click
    // would, without waiting for the keys to come to rest.
    QTest::newRow("arrow keys pick each music passed over")
        << QByteArray() << 0 << QByteArrayList{"down", "down", "up"}
        << QByteArrayList{"Polka", "Zo\xE9", "Polka"};
    // The second click brings the same name again. The text does not change, so one change is
    // recorded.
    QTest::newRow("double click acts as one click")
        << QByteArray() << -1 << QByteArrayList{"double 1"} << QByteArrayList{"Polka"};
}

void tst_Fichiers::picking()
{
    QFETCH(QByteArray, editBefore);
    QFETCH(int, selectedBefore);
    QFETCH(QByteArrayList, keys);
    QFETCH(QByteArrayList, texts);

    m_tree->add("F/Mazurka.wav");
    m_tree->add("F/Polka_1.wav");
    m_tree->add("F/Zo\xE9.wav");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_list->Affiche("F/");
    QCOMPARE(rows(*m_list), (QByteArrayList{"Mazurka", "Polka", "Zo\xE9"}));
    // The edit's text and the selected row are set before the connection below, so the changes
    // recorded come from the keys and clicks alone.
    m_edit->setText(editBefore);
    m_list->setFocus();
    m_list->setItemIndex(selectedBefore);

    QByteArrayList changes;
    connect(m_edit, &Toolkit::TEdit::Change, this, [&] { changes << m_edit->Text(); });
    for (const QByteArray &key : keys) {
        if (key == "down" || key == "up") {
            QTest::keyClick(m_list, key == "down" ? Qt::Key_Down : Qt::Key_Up);
            continue;
        }
        // Takes the last character as the row, which works for rows 0 to 9.
        const int row = key.back() - '0';
        // visualItemRect is in the coordinates of the viewport, so the clicks are sent to the
        // viewport and not to the list itself.
        const QPoint at = m_list->visualItemRect(m_list->item(row)).center();
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, at);
        if (key.startsWith("double"))
            QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, at);
    }
    QCOMPARE(changes, texts);
    // The edit holds the name as bytes and shows it as decoded text; the two must agree, also for
    // the lone \xE9.
    QCOMPARE(m_edit->text(), Toolkit::decodeText(m_edit->Text()));
}

void tst_Fichiers::pickingWithoutEdit()
{
    m_tree->add("F/Polka.wav");
    m_list->Edit_nom = nullptr;
    m_list->Affiche("F/");
    // No row is selected either. With an edit attached this call would raise a ListIndexError, so
    // the missing edit has to be noticed before the selection is read.
    m_list->setItemIndex(-1);
    m_list->TFichierClick(m_list); // nothing to hand the name to, nothing read
    QCOMPARE(m_edit->Text(), QByteArray());
}

void tst_Fichiers::clickWithoutSelection()
{
    m_tree->add("F/Polka.wav");
    m_list->Affiche("F/");
    m_edit->setText("Valse");
    // Called directly, the handler lets the error through to its caller. The name is read before
    // the edit is written, so the edit keeps its text.
    QVERIFY_THROWS_EXCEPTION(Toolkit::ListIndexError, m_list->TFichierClick(m_list));
    QCOMPARE(m_edit->Text(), QByteArray("Valse"));

    // Raised from the list's own click event, the error is shown and the program goes on.
    ErrorBoxes boxes;
    // ErrorBoxes has to exist before the signal is sent, to collect the text of the message. The
    // same handler now runs from the event, and the exception must not leave the emit.
    Q_EMIT m_list->Click();
    QCOMPARE(boxes.texts.size(), 1);
    // Just the beginning of the message is compared, so what follows it may vary.
    QVERIFY(boxes.texts[0].startsWith(QStringLiteral("Index de liste hors limites")));
    QCOMPARE(m_edit->Text(), QByteArray("Valse"));
}

// These tests show widgets and send them keys and clicks, so they need a full application rather
// than one without a GUI.
QTEST_MAIN(tst_Fichiers)
#include "tst_fichiers.moc"
