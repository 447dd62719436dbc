// SPDX-License-Identifier: GPL-3.0-or-later
// "Nouvelle variante…" in the window: the right press that still chooses, the menu, the dialog's
// name checks, the render in the background, and the new variant listed and chosen.
#include <app/variants/newvariantdialog.h>
#include <app/window/listmenu.h>
#include <app/window/unit1.h>
#include <browser/fichiers.h>
#include <browser/repertoires.h>
#include <toolkit/label.h>
#include <toolkit/listbox.h>

#include "formfixture.h"
#include "listrows.h"
#include "wavfile.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cmath>

using namespace Unit1;

namespace {

// The files of the tree but the beat files (and their temporaries), which the window writes in the
// background for each piece chosen.
QByteArrayList musicFiles(const TreeFixture &tree)
{
    return tree.filesButBeats();
}

// The events go to the viewport because visualItemRect gives its rectangle in the viewport's
// coordinates, and an item view takes its mouse input there. The row must already be listed, since
// its item supplies the point to press.
void press(Toolkit::TListBox *list, int row, Qt::MouseButton button)
{
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mousePress(list->viewport(), button, {}, at);
    QTest::mouseRelease(list->viewport(), button, {}, at);
}

// One channel of 16-bit samples at 22050 Hz: 22050 frames last one second. A step of 0.06 radian a
// frame gives a tone of about 210 Hz, at 0.4 of full scale so that it never clips.
bool writeTone(const QByteArray &path, int frames)
{
    return writeWav(path, WavSpec{frames, 22050, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                    [](int64_t i, int) { return 0.4 * std::sin(double(i) * 0.06); });
}

// Triggers the first entry of the variants' menu without needing the menu on screen, then looks
// the dialog up among the window's children. Gives null when the menu is empty or no dialog came,
// so callers check the result before using it. Form1 must be set, as init() does.
NewVariantDialog *openDialog()
{
    auto *action = Form1->VariantsMenu->actions().value(0);
    if (!action)
        return nullptr;
    action->trigger();
    return Form1->findChild<NewVariantDialog *>();
}

} // namespace

class tst_NewVariant : public QObject
{
    Q_OBJECT

    FormFixture m_window;

    // Common start of the tests: two variants of one piece on disk, the folder selected, the piece
    // chosen. The files are written first so that they are there when the folder is listed. Names
    // sort as text, "100" before "90", which is why row 1 means the variant "90" in the tests
    // below.
    void chooseValse()
    {
        QVERIFY(writeTone("Valses/Valse_90.wav", 22050));
        // A hundred frames, under 5 ms: this variant is only listed, chosen or found in the way of
        // a new name, while new ones are made from "90".
        QVERIFY(writeTone("Valses/Valse_100.wav", 100));
        Repertoires->setSelected(rootFolder("Valses"));
        QCOMPARE(rows(*Fichiers), QByteArrayList({"Valse"}));
        press(Fichiers, 0, Qt::LeftButton);
        QCOMPARE(rows(*m_window.form->ListBoxVitesse), QByteArrayList({"100", "90"}));
    }

private Q_SLOTS:
    void init()
    {
        m_window.open({"Valses/"});
        // Form1 only borrows the window that m_window owns, hence its reset in cleanup() once the
        // window is closed.
        Form1 = m_window.form.get();
    }
    void cleanup()
    {
        m_window.close();
        Form1 = nullptr;
    }

    void rightPressChoosesThenOffersTheMenu()
    {
        chooseValse();
        TForm1 &form = *m_window.form;
        // A start other than zero, so that the zero expected below can only come from the choice
        // itself.
        Debut = 40;
        press(form.ListBoxVitesse, 1, Qt::RightButton);
        // Chosen exactly as a left press chooses.
        QCOMPARE(Vitesse, QByteArray("90"));
        QCOMPARE(form.ListBoxVitesse->ItemIndex(), 1);
        QCOMPARE(form.Label_Nom_de_la_musique->Caption(), QStringLiteral("Valse 90"));
        QCOMPARE(Debut, 0);
        QTRY_VERIFY(form.VariantsMenu->isVisible());
        QCOMPARE(form.VariantsMenu->actions().value(0)->text(),
                 QStringLiteral("Nouvelle variante…"));
        // Closed here so that the last check speaks of the later presses and not of this menu.
        form.VariantsMenu->close();
        // A left press opens nothing, nor a right press below the rows, on no variant.
        press(form.ListBoxVitesse, 0, Qt::LeftButton);
        QCOMPARE(Vitesse, QByteArray("100"));
        QTest::mousePress(form.ListBoxVitesse->viewport(), Qt::RightButton, {},
                          QPoint(10, form.ListBoxVitesse->viewport()->height() - 5));
        // Lets the event loop run: a menu shown a little after the press would otherwise be missed
        // and the check would pass too early.
        QTest::qWait(50);
        QVERIFY(!form.VariantsMenu->isVisible());
    }

    void namesCheckedBeforeAnyWork_data()
    {
        QTest::addColumn<int>("tempo");
        QTest::addColumn<QString>("name"); // empty: the proposal as it stands
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("message");
        // The proposal is the chosen variant's number times the tempo, rounded: 90 × 111 % = 99.9
        // gives "100", which is already on disk. Likewise 80 % gives 72 and 120 % gives 108.
        QTest::newRow("the proposal's file exists")
            << 111 << QString() << QStringLiteral("100")
            << QStringLiteral("« Valses/Valse_100.wav » existe déjà : il n'est jamais remplacé.");
        QTest::newRow("a leading blank")
            << 80 << QStringLiteral(" 72") << QStringLiteral("72")
            << QStringLiteral("Le nom de la variante ne peut pas commencer par un espace : c'est "
                              "la marque de la variante par défaut.");
        QTest::newRow("a slash") << 120 << QStringLiteral("1/2") << QStringLiteral("108")
                                 << QStringLiteral("Le nom de la variante ne peut pas contenir "
                                                   "« / ».");
    }

    void namesCheckedBeforeAnyWork()
    {
        QFETCH(int, tempo);
        QFETCH(QString, name);
        QFETCH(QString, proposed);
        QFETCH(QString, message);
        chooseValse();
        press(m_window.form->ListBoxVitesse, 1, Qt::RightButton);
        NewVariantDialog *dialog = openDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        dialog->tempo->setValue(tempo);
        QCOMPARE(dialog->name->text(), proposed);
        // Typed after the tempo is set and its proposal compared, so that the typed name is the
        // one submitted.
        if (!name.isEmpty())
            dialog->name->setText(name);
        QTest::mouseClick(dialog->create, Qt::LeftButton);
        // Compared with no wait: the refusal has to come within the click itself.
        QCOMPARE(dialog->message->text(), message);
        QVERIFY(dialog->isVisible());
        QCOMPARE(musicFiles(*m_window.tree),
                 QByteArrayList({"Valses/Valse_100.wav", "Valses/Valse_90.wav"}));
    }

    void renderedListedAndChosen()
    {
        chooseValse();
        TForm1 &form = *m_window.form;
        // The number before the text is a time, which must stretch with the music: 10 / 0.8 =
        // 12.5, written as 13. The CR LF ending has to survive too.
        m_window.tree->add("Valses/Valse_90.txt", "10 Un\r\n");
        press(form.ListBoxVitesse, 1, Qt::RightButton);
        NewVariantDialog *dialog = openDialog();
        QVERIFY(dialog);
        dialog->tempo->setValue(80);
        QCOMPARE(dialog->name->text(), QStringLiteral("72"));
        // Becomes null when the dialog is deleted, which is how the test learns that the render
        // has ended; the plain pointer must not be used after that.
        QPointer<NewVariantDialog> alive(dialog);
        QTest::mouseClick(dialog->create, Qt::LeftButton);
        QVERIFY(!dialog->create->isEnabled());
        QVERIFY(dialog->cancel->isEnabled());
        // The window answers meanwhile: another variant can be chosen.
        press(form.ListBoxVitesse, 0, Qt::LeftButton);
        QCOMPARE(Vitesse, QByteArray("100"));
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 60000);
        QCOMPARE(rows(*form.ListBoxVitesse), QByteArrayList({"100", "72", "90"}));
        // The new variant takes the selection even though "100" was chosen during the render.
        QCOMPARE(form.ListBoxVitesse->ItemIndex(), 1);
        QCOMPARE(Vitesse, QByteArray("72"));
        QCOMPARE(form.Label_Nom_de_la_musique->Caption(), QStringLiteral("Valse 72"));
        QCOMPARE(m_window.tree->contents("Valses/Valse_72.txt"), QByteArray("13 Un\r\n"));
    }

    // A variant that cannot be made whole is not made; the dialog says why and stays, and once
    // the cause is gone the same dialog makes it.
    void refusedThenMade()
    {
        chooseValse();
        TForm1 &form = *m_window.form;
        // A folder under the name of the texts' file: the sound can still be rendered, but the
        // texts cannot be read.
        m_window.tree->addFolder("Valses/Valse_90.txt/");
        press(form.ListBoxVitesse, 1, Qt::RightButton);
        NewVariantDialog *dialog = openDialog();
        QVERIFY(dialog);
        dialog->tempo->setValue(80);
        QPointer<NewVariantDialog> alive(dialog);
        QTest::mouseClick(dialog->create, Qt::LeftButton);
        // The button coming back marks the end of the failed attempt, after which the message can
        // be read.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->create->isEnabled(), 60000);
        QCOMPARE(dialog->message->text(),
                 QStringLiteral("Les textes « Valses/Valse_90.txt » ne sont pas un fichier "
                                "ordinaire : la variante n'a pas été faite."));
        QVERIFY(dialog->isVisible());
        // No "Valse_72.wav" and no temporary file may remain from the attempt.
        QCOMPARE(musicFiles(*m_window.tree),
                 QByteArrayList({"Valses/Valse_100.wav", "Valses/Valse_90.wav"}));
        QCOMPARE(rows(*form.ListBoxVitesse), QByteArrayList({"100", "90"}));

        QVERIFY(QDir(QStringLiteral("Valses/Valse_90.txt")).removeRecursively());
        m_window.tree->add("Valses/Valse_90.txt", "10 Un\n");
        // The tempo is still 80 from the first attempt, so the same name, "72", is asked for
        // again.
        QTest::mouseClick(dialog->create, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 60000);
        QCOMPARE(rows(*form.ListBoxVitesse), QByteArrayList({"100", "72", "90"}));
        // Same stretch as with CR LF, and here the plain LF is kept.
        QCOMPARE(m_window.tree->contents("Valses/Valse_72.txt"), QByteArray("13 Un\n"));
    }

    void cancelLeavesNothing()
    {
        chooseValse();
        TForm1 &form = *m_window.form;
        press(form.ListBoxVitesse, 1, Qt::RightButton);
        NewVariantDialog *dialog = openDialog();
        QVERIFY(dialog);
        QPointer<NewVariantDialog> alive(dialog);
        QTest::mouseClick(dialog->create, Qt::LeftButton);
        // Cancelled straight after the start, with no wait between; the dialog may take a while to
        // go, hence the long timeout.
        QTest::mouseClick(dialog->cancel, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 60000);
        QCOMPARE(musicFiles(*m_window.tree),
                 QByteArrayList({"Valses/Valse_100.wav", "Valses/Valse_90.wav"}));
        QCOMPARE(rows(*form.ListBoxVitesse), QByteArrayList({"100", "90"}));
        // The choice made by the right press stands.
        QCOMPARE(Vitesse, QByteArray("90"));
    }
};

QTEST_MAIN(tst_NewVariant)
#include "tst_newvariant.moc"
