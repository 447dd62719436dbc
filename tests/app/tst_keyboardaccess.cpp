// SPDX-License-Identifier: GPL-3.0-or-later
// The window from the keyboard: the Tab round, a play from a key that leaves the focus where it
// is, a variant chosen with Return or Space (never with the arrows), the chosen variant found on
// entering the list, the start point's arrows and the clock's key, each told as it happens.
#include "appearances.h"
#include "playfixture.h"

#include <app/captions/captioncontroller.h>
#include <app/captions/captioneditor.h>
#include <app/window/unit1.h>
#include <browser/fichiers.h>
#include <browser/repertoires.h>
#include <toolkit/announcer.h>
#include <toolkit/listbox.h>
#include <toolkit/updown.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace Unit1;

namespace {

const QByteArrayList Library = {"Valses/Valse.wav", "Valses/Valse_ 120.wav",
                                "Valses/Valse_100.wav"};

// The controls Tab stops at, in order, from the folder tree.
QStringList tabStops(TForm1 &w)
{
    QStringList names;
    QWidget *at = Repertoires;
    do {
        if (at->parentWidget() == &w && at->isVisibleTo(&w) && at->isEnabled()
            && (at->focusPolicy() & Qt::TabFocus))
            names << at->objectName();
        at = at->nextInFocusChain();
    } while (at != Repertoires && names.size() < 30);
    return names;
}

QWidget *control(TForm1 &w, const QString &name)
{
    return name == QLatin1String("Fichiers")   ? static_cast<QWidget *>(Fichiers)
        : name == QLatin1String("Repertoires") ? static_cast<QWidget *>(Repertoires)
                                               : w.findChild<QWidget *>(name);
}

} // namespace

class tst_KeyboardAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabRound_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("round");
        const QStringList head{"Repertoires", "Fichiers", "ListBoxVitesse", "ButtonDebut",
                               "UpDownDebut"};
        QTest::newRow("as the window opens")
            << "opened" << head + QStringList{"Edit_repertoire", "Edit_fichiers", "Publicite"};
        QTest::newRow("a piece chosen")
            << "chosen" << head + QStringList{"ButtonDefaut", "Edit_repertoire", "Edit_fichiers"};
        QTest::newRow("while it plays")
            << "playing" << head + QStringList{"ButtonTemps", "Edit_repertoire", "Edit_fichiers"};
    }
    void tabRound()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, round);
        PlayFixture f(Library, 2000);
        if (state != QLatin1String("opened"))
            f.choose("Valses/", "Valse");
        if (state == QLatin1String("playing"))
            f.form->FormClick(nullptr);
        QCOMPARE(tabStops(*f.form), round);
    }

    // F5 plays or stops as a click does, but the focus stays where it was; a click hands it to
    // the music list.
    void keyStartedPlayKeepsTheFocus_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("focusAfter");
        QTest::newRow("variant list") << "ListBoxVitesse" << true << "ListBoxVitesse";
        QTest::newRow("arrows") << "UpDownDebut" << true << "UpDownDebut";
        QTest::newRow("folder tree") << "Repertoires" << true << "Repertoires";
        QTest::newRow("music field") << "Edit_fichiers" << true << "Edit_fichiers";
        QTest::newRow("music list") << "Fichiers" << true << "Fichiers";
        QTest::newRow("a click") << "ListBoxVitesse" << false << "Fichiers";
    }
    void keyStartedPlayKeepsTheFocus()
    {
        QFETCH(QString, focus);
        QFETCH(bool, byKey);
        QFETCH(QString, focusAfter);
        PlayFixture f(Library, 2000);
        TForm1 &w = *f.form;
        f.choose("Valses/", "Valse");
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        control(w, focus)->setFocus();
        if (byKey)
            QTest::keyClick(control(w, focus), Qt::Key_F5);
        else
            w.FormClick(&w);
        QCOMPARE(Joue, 1);
        QCOMPARE(QApplication::focusWidget(), control(w, focusAfter));
        QCOMPARE(Fichiers->focusProxy(), nullptr);
        QCOMPARE(Fichiers->ItemIndex(), -1);
        QCOMPARE(w.ListBoxVitesse->ItemIndex(), -1);
    }

    // Return and Space choose the keyboard's row as a press does, and say so; the arrows only
    // move the highlight; the Menu key chooses it as a right press does.
    void variantFromTheKeyboard_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QByteArray>("vitesse");
        QTest::addColumn<QStringList>("told");
        const QStringList told{QStringLiteral("100 choisie")};
        QTest::newRow("Return") << QKeyCombination(Qt::Key_Return) << QByteArray("100") << told;
        QTest::newRow("Space") << QKeyCombination(Qt::Key_Space) << QByteArray("100") << told;
        QTest::newRow("Menu key") << QKeyCombination(Qt::Key_Menu) << QByteArray("100")
                                  << QStringList();
        QTest::newRow("an arrow") << QKeyCombination(Qt::Key_Up) << QByteArray() << QStringList();
    }
    void variantFromTheKeyboard()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(QByteArray, vitesse);
        QFETCH(QStringList, told);
        PlayFixture f(Library, 2000);
        TForm1 &w = *f.form;
        f.choose("Valses/", "Valse");
        QCOMPARE(Vitesse, QByteArray());
        Toolkit::TListBox *list = w.ListBoxVitesse;
        Appearances shown(w.findChild<Toolkit::TAnnouncer *>());
        list->setFocus();
        list->selectionModel()->setCurrentIndex(list->model()->index(2, 0),
                                                QItemSelectionModel::NoUpdate);
        Debut = 250;
        QTest::keyClick(list, key.key(), key.keyboardModifiers());
        QCOMPARE(Vitesse, vitesse);
        QCOMPARE(Debut, vitesse.isEmpty() ? 250 : 0);
        QCOMPARE(shown.texts, told);
        if (!vitesse.isEmpty())
            QCOMPARE(w.Label_Nom_de_la_musique->text(), QStringLiteral("Valse 100"));
        // The row is said to be chosen, after its name.
        QAccessibleInterface *row =
            QAccessible::queryAccessibleInterface(list)->child(vitesse.isEmpty() ? 0 : 2);
        QCOMPARE(row->text(QAccessible::Description), QStringLiteral("choisie"));
    }

    // Par défaut tells what it marked, and only what it marked: a rename that fails is passed
    // over without a word of the window's, but the teacher must not hear it done.
    void markingTold_data()
    {
        QTest::addColumn<bool>("fileGone");
        QTest::addColumn<QString>("told");
        QTest::newRow("marked") << false << QStringLiteral("100 marquée par défaut");
        QTest::newRow("its file gone meanwhile")
            << true << QStringLiteral("100 n'a pas été marquée par défaut");
    }
    void markingTold()
    {
        QFETCH(bool, fileGone);
        QFETCH(QString, told);
        PlayFixture f(Library, 2000);
        TForm1 &w = *f.form;
        f.choose("Valses/", "Valse");
        Toolkit::TListBox *list = w.ListBoxVitesse;
        list->setFocus();
        list->selectionModel()->setCurrentIndex(list->model()->index(2, 0),
                                                QItemSelectionModel::NoUpdate);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(Vitesse, QByteArray("100"));
        if (fileGone)
            QVERIFY(QFile::remove(QStringLiteral("Valses/Valse_100.wav")));
        Appearances shown(w.findChild<Toolkit::TAnnouncer *>());
        QTest::keyClick(w.ButtonDefaut, Qt::Key_Space);
        QCOMPARE(shown.texts, QStringList{told});
        QCOMPARE(QFile::exists(QStringLiteral("Valses/Valse_ 100.wav")), !fileGone);
    }

    // Entering the variant list with Tab, the keyboard stands on the chosen variant.
    void chosenVariantOnEntering()
    {
        PlayFixture f(Library, 2000);
        TForm1 &w = *f.form;
        f.choose("Valses/", "Valse");
        w.ListBoxVitesse->setItemIndex(1);
        w.ListBoxVitesseMouseDown(w.ListBoxVitesse, Qt::LeftButton, {}, 0, 0);
        w.ListBoxVitesse->Clear(); // as a refill leaves it: no row, no place
        w.ListBoxVitesse->Add("");
        w.ListBoxVitesse->Add(" 120");
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Fichiers->setFocus();
        QTest::keyClick(Fichiers, Qt::Key_Tab);
        QVERIFY(w.ListBoxVitesse->hasFocus());
        QTRY_COMPARE(w.ListBoxVitesse->currentRow(), 1);
        QCOMPARE(w.ListBoxVitesse->ItemIndex(), -1);
    }

    // A choice made in one step (a plan's standby shown while the keyboard is in the variant
    // list) marks the variant it ends on, and never the first row on the way there.
    void choiceInOneStepMarksOnlyItsVariant()
    {
        PlayFixture f(QByteArrayList{"Valses/Valse.wav", "Valses/Valse_100.wav", "Tango/Tango.wav",
                                     "Tango/Tango_90.wav"},
                      2000);
        TForm1 &w = *f.form;
        f.choose("Tango/", "Tango");
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.ListBoxVitesse->setFocus();
        QStringList marked;
        connect(w.ListBoxVitesse->model(), &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &from, const QModelIndex &, const QList<int> &roles) {
                    if (roles.contains(Qt::AccessibleDescriptionRole)
                        && from.data(Qt::AccessibleDescriptionRole) == QStringLiteral("choisie"))
                        marked << from.data().toString();
                });
        w.choose("Valses/", "Valse", "100");
        QCOMPARE(marked, QStringList{QStringLiteral("100")});
        QCOMPARE(w.state().variant, QByteArray("100"));
    }

    // The arrows move the start point with Up and Down, told each time; F9 tells the time.
    void startPointAndClock()
    {
        PlayFixture f(Library, 2000);
        TForm1 &w = *f.form;
        f.choose("Valses/", "Valse");
        Appearances shown(w.findChild<Toolkit::TAnnouncer *>());
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.UpDownDebut->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w.UpDownDebut, Qt::Key_Up);
        QTest::keyClick(w.UpDownDebut, Qt::Key_Down);
        QCOMPARE(Debut, 3 * 11 - 10); // a 1000-pixel bar: up by 11 pixels, down by 10
        QTest::keyClick(w.UpDownDebut, Qt::Key_F9);
        QCOMPARE(shown.texts.mid(0, 4),
                 (QStringList{QStringLiteral("Point de départ 1 pour cent"),
                              QStringLiteral("Point de départ 2 pour cent"),
                              QStringLiteral("Point de départ 3 pour cent"),
                              QStringLiteral("Point de départ 2 pour cent")}));
        QCOMPARE(shown.texts.size(), 5);
        QVERIFY2(shown.texts.last().startsWith(QStringLiteral("Il est ")),
                 qPrintable(shown.texts.last()));
    }

    // Tab reaches the arrows, a click does not take the focus there: after a click on an arrow
    // the keys go on working in the list they were working in.
    void clickOnTheArrowsKeepsTheFocus()
    {
        PlayFixture f(Library, 2000);
        TForm1 &w = *f.form;
        f.choose("Valses/", "Valse");
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.ListBoxVitesse->setFocus();
        const QList<QToolButton *> arrows = w.UpDownDebut->findChildren<QToolButton *>();
        QCOMPARE(arrows.size(), 2);
        QTest::mouseClick(arrows.first(), Qt::LeftButton);
        QCOMPARE(Debut, 11);
        QCOMPARE(QApplication::focusWidget(), w.ListBoxVitesse);
    }

    // The caption editor's rows are walked with the arrows; Tab goes on to its buttons.
    void captionEditorLetsTabGoOn()
    {
        PlayFixture f(Library, 2000, {{"Valses/Valse.txt", "5 Un\n10 Deux\n"}});
        f.choose("Valses/", "Valse");
        f.parts.captions->editChosenVariant();
        auto *editor = f.form->findChild<CaptionEditor *>();
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        editor->table->setFocus();
        editor->table->setCurrentCell(0, 0);
        QTest::keyClick(editor->table, Qt::Key_Down);
        QCOMPARE(editor->table->currentRow(), 1);
        QTest::keyClick(editor->table, Qt::Key_Tab);
        QVERIFY(!editor->table->hasFocus());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor->addButton));
    }

    // The window's description says the keys first, the mouse last.
    void description()
    {
        PlayFixture f(Library, 2000);
        const QString d = f.form->accessibleDescription();
        QVERIFY2(d.startsWith(QStringLiteral("La touche F5")), qPrintable(d));
        QVERIFY2(d.contains(QStringLiteral("F9 dit l'heure")), qPrintable(d));
        QVERIFY2(d.contains(QStringLiteral("Page suivante et Page précédente")), qPrintable(d));
        QVERIFY2(d.endsWith(QStringLiteral("un nouveau clic l'arrête")), qPrintable(d));
        QVERIFY2(!d.contains(QLatin1Char(';')) && !d.contains(QLatin1Char(':')), qPrintable(d));
    }
};

QTEST_MAIN(tst_KeyboardAccess)
#include "tst_keyboardaccess.moc"
