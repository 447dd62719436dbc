// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/window/unit1.h>
#include <browser/fichiers.h>
#include <browser/repertoires.h>
#include <toolkit/edit.h>
#include <toolkit/label.h>
#include <toolkit/listbox.h>
#include <toolkit/memo.h>

#include "formfixture.h"
#include "listrows.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace Unit1;

namespace {

// A name is the music, then optionally an underscore and a variant: "Valse lente_100.wav" is
// variant "100" of "Valse lente", and "Valse lente.wav" gives the empty variant. A space right
// after the underscore marks the default and stays in the variant's text, so "Valse lente_ 90.wav"
// is " 90". The variants tested below come in byte order, not by number: "", " 90", "100", "80".
const QByteArrayList Library = {
    "Valses/Mazurka.wav",
    "Valses/Valse lente.wav",
    "Valses/Valse lente_ 90.wav",
    "Valses/Valse lente_100.wav",
    "Valses/Valse lente_80.wav",
    "Valses/Valse viennoise_ 160.wav",
    "Valses/Valse viennoise_180.wav",
    "Tango/Tango_1.wav",
    "Vide/",
};

// Sends real mouse events to the viewport, at the centre of the row's rectangle, so the list's own
// handlers run as for a user. The row must exist: rowOf gives -1 for an absent text, and nothing
// here checks for it.
void press(Toolkit::TListBox *list, int row, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mousePress(list->viewport(), button, {}, at);
    QTest::mouseRelease(list->viewport(), button, {}, at);
}

// Row of the first entry whose text matches exactly, marker space included ("90" does not find "
// 90"), or -1 when there is none.
int rowOf(const Toolkit::TListBox *list, const QByteArray &text)
{
    return int(rows(*list).indexOf(text));
}

} // namespace

// Drives the window's folder, music and variant lists, then compares the widgets with the Unit1
// globals (Repertoire, Musique, Vitesse, Debut) that hold the choice. A test picks a folder first,
// since that fills the music list, then a music, which fills the variants, then perhaps a variant.
class tst_Selection : public QObject
{
    Q_OBJECT

    FormFixture m_window;

    // Selects the node through the tree itself, without a mouse event, and relies on the tree's
    // reaction to fill the music list.
    void chooseFolder(const QByteArray &name)
    {
        Toolkit::TTreeNode *node = rootFolder(name);
        QVERIFY(node);
        Repertoires->setSelected(node);
    }
    // Needs the folder chosen beforehand, as the name is looked up in the list now shown. Qt Test
    // runs private slots that take no argument, so this overload stays a helper beside the test of
    // the same name.
    void chooseMusic(const QByteArray &name)
    {
        const int row = rowOf(Fichiers, name);
        QVERIFY2(row >= 0, name.constData());
        press(Fichiers, row);
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row, and cleanup also after a failed one, so
    // a test may add, rename or remove files.
    void init() { m_window.open(Library); }
    void cleanup() { m_window.close(); }

    // Picking a music takes its first variant: the plain file when there is one, else the
    // marked default.
    void chooseMusic_data()
    {
        QTest::addColumn<QByteArray>("music");
        QTest::addColumn<QByteArrayList>("variants");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain file first")
            << QByteArray("Valse lente") << QByteArrayList{"", " 90", "100", "80"}
            << QStringLiteral("Valse lente");
        // The title is the music, a space and the variant. As " 160" brings its own space, two
        // spaces are expected here; an empty variant adds nothing, not even the separator.
        QTest::newRow("marked default first")
            << QByteArray("Valse viennoise") << QByteArrayList{" 160", "180"}
            << QStringLiteral("Valse viennoise  160");
        QTest::newRow("one plain file")
            << QByteArray("Mazurka") << QByteArrayList{""} << QStringLiteral("Mazurka");
    }
    void chooseMusic()
    {
        QFETCH(QByteArray, music);
        QFETCH(QByteArrayList, variants);
        QFETCH(QString, title);
        chooseFolder("Valses");
        QCOMPARE(m_window.form->Edit_repertoire->Text(), QByteArray("Valses/"));
        QVERIFY(m_window.form->Publicite->isVisible());
        chooseMusic(music);
        QCOMPARE(m_window.form->Edit_fichiers->Text(), music);
        QCOMPARE(Repertoire, QByteArray("Valses/"));
        QCOMPARE(Musique, music);
        QCOMPARE(rows(*m_window.form->ListBoxVitesse), variants);
        // The first variant is in force although no row is highlighted: Vitesse holds the choice,
        // not the list's index.
        QCOMPARE(m_window.form->ListBoxVitesse->ItemIndex(), -1);
        QCOMPARE(Vitesse, variants.first());
        QCOMPARE(m_window.form->Label_Nom_de_la_musique->text(), title);
        QCOMPARE(m_window.form->ButtonDebut->text(), QStringLiteral("Début"));
        QVERIFY(m_window.form->ButtonDefaut->isEnabled());
        QVERIFY(!m_window.form->Publicite->isVisible());
    }

    // The variants are those on the disk when the music is picked, not when its folder was
    // listed: a variant copied in or taken away meanwhile shows as it is.
    void variantsAsOnDiskNow_data()
    {
        QTest::addColumn<QByteArray>("added");
        QTest::addColumn<QByteArray>("removed");
        QTest::addColumn<QByteArrayList>("variants");
        QTest::newRow("one copied in") << QByteArray("Valses/Mazurka_lente.wav") << QByteArray()
                                       << QByteArrayList{"", "lente"};
        QTest::newRow("one taken away")
            << QByteArray() << QByteArray("Valses/Mazurka.wav") << QByteArrayList{};
    }
    void variantsAsOnDiskNow()
    {
        QFETCH(QByteArray, added);
        QFETCH(QByteArray, removed);
        QFETCH(QByteArrayList, variants);
        chooseFolder("Valses");
        // The change comes between listing the folder and picking the music, so the music list
        // still offers "Mazurka" even when its one file is gone. The music is then chosen with no
        // variants.
        if (!added.isEmpty())
            m_window.tree->add(added);
        if (!removed.isEmpty())
            QVERIFY(QFile::remove(QFile::decodeName(removed)));
        chooseMusic("Mazurka");
        QCOMPARE(Musique, QByteArray("Mazurka"));
        QCOMPARE(rows(*m_window.form->ListBoxVitesse), variants);
    }

    // Every mouse button re-applies the variant under the pointer and resets the start point.
    void pressVariant_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    void pressVariant()
    {
        QFETCH(Qt::MouseButton, button);
        chooseFolder("Valses");
        chooseMusic("Valse lente");
        press(m_window.form->ListBoxVitesse, rowOf(m_window.form->ListBoxVitesse, "100"),
              Qt::LeftButton);
        QCOMPARE(Vitesse, QByteArray("100"));
        // Set by hand to values other than the reset ones, so that the 0 and "Début" checked below
        // can come only from the second press.
        Debut = 250;
        m_window.form->ButtonDebut->setText(QStringLiteral("25%"));
        const int row = rowOf(m_window.form->ListBoxVitesse, " 90");
        press(m_window.form->ListBoxVitesse, row, button);
        // Read back from the highlighted row instead of written out, which ties Vitesse and the
        // title to the highlight for each button.
        const QByteArray expected =
            m_window.form->ListBoxVitesse->Items(m_window.form->ListBoxVitesse->ItemIndex());
        QCOMPARE(Vitesse, expected);
        QCOMPARE(m_window.form->Label_Nom_de_la_musique->text(),
                 QStringLiteral("Valse lente ") + QString::fromUtf8(expected));
        QCOMPARE(Debut, 0);
        QCOMPARE(m_window.form->ButtonDebut->text(), QStringLiteral("Début"));
    }

    // Moving the highlight with the keys chooses nothing.
    void arrowKeys()
    {
        chooseFolder("Valses");
        chooseMusic("Valse lente");
        press(m_window.form->ListBoxVitesse, rowOf(m_window.form->ListBoxVitesse, "100"));
        // Set after the press, because pressing a variant puts the start point back to 0.
        Debut = 123;
        m_window.form->ListBoxVitesse->setFocus();
        // "100" is row 2 of "", " 90", "100", "80", so Down highlights row 3, "80", while Vitesse
        // stays "100".
        QTest::keyClick(m_window.form->ListBoxVitesse, Qt::Key_Down);
        QCOMPARE(
            rows(*m_window.form->ListBoxVitesse).at(m_window.form->ListBoxVitesse->ItemIndex()),
            QByteArray("80"));
        QCOMPARE(Vitesse, QByteArray("100"));
        QCOMPARE(m_window.form->Label_Nom_de_la_musique->text(), QStringLiteral("Valse lente 100"));
        QCOMPARE(Debut, 123);
    }

    // Picking the music the field already names changes nothing.
    void sameMusicAgain()
    {
        chooseFolder("Valses");
        chooseMusic("Valse lente");
        press(m_window.form->ListBoxVitesse, rowOf(m_window.form->ListBoxVitesse, "80"));
        Fichiers->setItemIndex(-1); // as the start of a play leaves it
        chooseMusic("Valse lente");
        // Applying the music afresh would have put Vitesse back to the empty first variant and the
        // index to -1, as chooseMusic checks.
        QCOMPARE(Vitesse, QByteArray("80"));
        QCOMPARE(m_window.form->ListBoxVitesse->ItemIndex(),
                 rowOf(m_window.form->ListBoxVitesse, "80"));
    }

    // "Par défaut" marks the chosen variant, then lists the variants again and takes the first.
    void markDefault()
    {
        m_window.tree->add("Bal/Valse.wav");
        m_window.tree->add("Bal/Valse_100.wav");
        m_window.tree->add("Bal/Valse_120.wav");
        m_window.tree->add("Bal/Valse_120.txt");
        // Bal was added after the window opened, so the tree is initialised again before
        // chooseFolder looks for its node.
        Repertoires->Initialise("Bal");
        chooseFolder("Bal");
        chooseMusic("Valse");
        press(m_window.form->ListBoxVitesse, rowOf(m_window.form->ListBoxVitesse, "120"));
        QVERIFY(m_window.form->ButtonDefaut->isEnabled());
        QTest::mouseClick(m_window.form->ButtonDefaut, Qt::LeftButton);
        QByteArrayList bal;
        for (const QByteArray &f : m_window.tree->filesButBeats())
            if (f.startsWith("Bal/"))
                bal << f;
        // Marking renames the cue text along with the sound: "Valse_120" becomes "Valse_ 120" for
        // both the .txt and the .wav.
        QCOMPARE(bal,
                 QByteArrayList({"Bal/Valse.wav", "Bal/Valse_ 120.txt", "Bal/Valse_ 120.wav",
                                 "Bal/Valse_100.wav"}));
        QCOMPARE(rows(*m_window.form->ListBoxVitesse), QByteArrayList({"", " 120", "100"}));
        // The newly marked " 120" is not the one taken: the plain file still sorts ahead of it, so
        // the empty variant is chosen.
        QCOMPARE(Vitesse, QByteArray());
        QCOMPARE(m_window.form->Label_Nom_de_la_musique->text(), QStringLiteral("Valse"));
        QCOMPARE(m_window.form->ButtonDebut->text(), QStringLiteral("Début"));
    }

    // A new folder clears the chosen music; with none chosen the variant choice stays.
    void changeFolder_data()
    {
        QTest::addColumn<bool>("musicChosen");
        QTest::newRow("with a chosen music") << true;
        QTest::newRow("without a chosen music") << false;
    }
    void changeFolder()
    {
        QFETCH(bool, musicChosen);
        chooseFolder("Valses");
        if (musicChosen) {
            chooseMusic("Valse viennoise");
            press(m_window.form->ListBoxVitesse, rowOf(m_window.form->ListBoxVitesse, "180"));
        } else {
            // With no music picked, a variant and a title are planted directly, to show that the
            // folder change leaves them alone.
            Vitesse = "180";
            m_window.form->Affiche_titre("Titre");
        }
        // Follows the variant press above, which would have reset it.
        Debut = 77;
        const QByteArrayList variantsBefore = rows(*m_window.form->ListBoxVitesse);
        chooseFolder("Tango");
        QCOMPARE(m_window.form->Edit_repertoire->Text(), QByteArray("Tango/"));
        QCOMPARE(Musique, QByteArray());
        QCOMPARE(m_window.form->Edit_fichiers->Text(), QByteArray());
        QVERIFY(!m_window.form->ButtonDefaut->isEnabled());
        if (musicChosen) {
            QCOMPARE(Repertoire, QByteArray("Tango/"));
            QCOMPARE(Vitesse, QByteArray());
            QCOMPARE(rows(*m_window.form->ListBoxVitesse), QByteArrayList());
            QCOMPARE(m_window.form->Label_Nom_de_la_musique->text(), QString());
            QCOMPARE(Debut, 0);
        } else {
            QCOMPARE(Vitesse, QByteArray("180"));
            QCOMPARE(rows(*m_window.form->ListBoxVitesse), variantsBefore);
            QCOMPARE(m_window.form->Label_Nom_de_la_musique->text(), QStringLiteral("Titre"));
            QCOMPARE(Debut, 77);
        }
    }
};

// Supplies main() with the application object the widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(tst_Selection)
#include "tst_selection.moc"
