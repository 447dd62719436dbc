// SPDX-License-Identifier: GPL-3.0-or-later
// A lesson plan in the window: its standby item shown as a choice by hand shows it, GO from the
// item's start time to the millisecond, the next item on standby when a play ends (by a click,
// the stop time or the music's end), Page Down / Page Up and Next / Previous, a choice by hand
// meanwhile, the double-GO guard, items that cannot play, the editor, saving, and what a remote
// reads.
#include "appearances.h"
#include "playfixture.h"

#include <app/lessonplan/planeditor.h>
#include <app/lessonplan/planmenus.h>
#include <app/lessonplan/planrun.h>
#include <app/lessonplan/plantablemodel.h>
#include <app/remotes/mprisbridge.h>
#include <app/window/listmenu.h>
#include <browser/fichiers.h>
#include <browser/repertoires.h>
#include <plan/planfile.h>
#include <toolkit/listbox.h>

#include <errorboxes.h>
#include <unreadable.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

#include <optional>
#include <sys/stat.h>

using namespace Unit1;

namespace {

// Every music lasts a minute.
constexpr int Length = 60000;
const QByteArrayList Library = {"Valses/Valse lente.wav", "Valses/Valse lente_90.wav",
                                "Valses/Valse lente_ 120.wav", "Marches/Marche.wav",
                                "Marches/Fanfare_100.wav"};

// A plan of Cours/, in the format as written by hand.
const QByteArray Monday = "#EXTM3U\n"
                          "#PLAYLIST:Lundi\n"
                          "#EXTINF:60,Pliés\n"
                          "../Valses/Valse lente_90.wav\n"
                          "#EXTINF:60,Tendus\n"
                          "#EXTVLCOPT:start-time=12.5\n"
                          "#EXTVLCOPT:stop-time=20\n"
                          "../Marches/Marche.wav\n"
                          "#EXTINF:60,Grand allegro\n"
                          "#EXTVLCOPT:start-time=54\n"
                          "../Marches/Fanfare_100.wav\n";

PlanRun &planOf(PlayFixture &f)
{
    return *f.parts.plan;
}

// Opens the plan text as Cours/lundi.m3u8.
void openPlan(PlayFixture &f, const QByteArray &text)
{
    f.tree.add("Cours/lundi.m3u8", text);
    QCOMPARE(planOf(f).open("Cours/lundi.m3u8"), QString());
}

// What the window shows as its choice: the fields, the variant, the title, the start point.
QStringList shown(const TForm1 &form)
{
    return {QString::fromUtf8(form.Edit_repertoire->Text()),
            QString::fromUtf8(form.Edit_fichiers->Text()), QString::fromUtf8(Vitesse),
            form.Label_Nom_de_la_musique->Caption(), form.ButtonDebut->text()};
}

// Ends the play by ticks until the window has stopped, and lets the next item come; the
// position at the tick that ended the play.
int tickToTheEnd(PlayFixture &f)
{
    int last = 0;
    for (int i = 0; i < 1000 && Joue; ++i) {
        f.tick();
        last = f.form->MediaPlayer->Position();
        QCoreApplication::processEvents();
    }
    [&] { QCOMPARE(Joue, 0); }();
    QCoreApplication::processEvents();
    return last;
}

// What the plan's announcer said, one text each time one of its notifications appeared.
using Said = Appearances;

// Where a press on the variant's row lands; a null point when the list has no such row.
QPoint variantRow(const TForm1 &form, const QByteArray &variant)
{
    const Toolkit::TListBox &list = *form.ListBoxVitesse;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i) == variant)
            return list.visualItemRect(list.item(i)).center();
    return QPoint();
}

QAction *addEntry(const TForm1 &form)
{
    for (QAction *a : form.VariantsMenu->actions())
        if (a->text() == QStringLiteral("Ajouter au programme"))
            return a;
    return nullptr;
}

} // namespace

class tst_PlanRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void standbyShownAsByHand_data();
    void standbyShownAsByHand();
    void runsInOrder();
    void pageKeys_data();
    void pageKeys();
    void nextAndPrevious();
    void announcesEachStandby();
    void choiceByHand();
    void goGuard();
    void fileGoneBeforeGo();
    void unplayable_data();
    void unplayable();
    void timesBeyondTheMusic();
    void standbyStartEdited_data();
    void standbyStartEdited();
    void stopEditedWhilePlaying();
    void settingsSurviveSaveAndReopen();
    void changedOnDiskOrFailedSave();
    void addChosenWithItsStartPoint_data();
    void addChosenWithItsStartPoint();
    void addChosenWithNothingChosen();
    void editorRows();
    void lastItemRemoved();
    void remoteReadsThePlan();
    void anotherPlanWhileAnItemPlays_data();
    void anotherPlanWhileAnItemPlays();
    void defaultMarkedMeanwhile_data();
    void defaultMarkedMeanwhile();
    void defaultMarkedOnStandby();
    void unreadableOrReadOnlyOnSave_data();
    void unreadableOrReadOnlyOnSave();
    void passedOverOnOneLine_data();
    void passedOverOnOneLine();
    void nothingCanPlay();
    void previousOverUnplayable_data();
    void previousOverUnplayable();
};

void tst_PlanRun::standbyShownAsByHand_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QStringList>("expected"); // folder, music, variant, title, start point
    QTest::addColumn<int>("debut");
    QTest::newRow("plain file from its start")
        << QByteArray("#EXTINF:60,Pliés\n../Valses/Valse lente.wav\n")
        << QStringList{"Valses/", "Valse lente", "", "Valse lente", "Début"} << 0;
    QTest::newRow("a variant from 12.5 s")
        << QByteArray("#EXTINF:60,Pliés\n#EXTVLCOPT:start-time=12.5\n"
                      "../Valses/Valse lente_90.wav\n")
        << QStringList{"Valses/", "Valse lente", "90", "Valse lente 90", "20%"} << 208;
    QTest::newRow("the marked default, absolute path, from 45 s")
        << QByteArray("#EXTINF:60,Pliés\n#EXTVLCOPT:start-time=45\nROOT/Valses/Valse lente_ "
                      "120.wav\n")
        << QStringList{"Valses/", "Valse lente", " 120", "Valse lente  120", "75%"} << 750;
    QTest::newRow("a file URL") << QByteArray(
        "#EXTINF:60,Pliés\nfile://ROOT/Marches/Fanfare_100.wav\n")
                                << QStringList{"Marches/", "Fanfare", "100", "Fanfare 100", "Début"}
                                << 0;
}

// The standby item takes the fields, the variant row, the title and the start point that a
// choice by hand of that variant gives, and the tree and music list show it chosen.
void tst_PlanRun::standbyShownAsByHand()
{
    QFETCH(QByteArray, item);
    QFETCH(QStringList, expected);
    QFETCH(int, debut);
    PlayFixture f(Library, Length);
    item.replace("ROOT", f.tree.root());
    openPlan(f, "#EXTM3U\n" + item);
    QCOMPARE(shown(*f.form), expected);
    QCOMPARE(Debut, debut);
    QCOMPARE(Toolkit::TTreeView::Text(Repertoires->Selected()), expected[0].chopped(1).toUtf8());
    QCOMPARE(Fichiers->Items(Fichiers->ItemIndex()), expected[1].toUtf8());
    QCOMPARE(f.form->ListBoxVitesse->Items(f.form->ListBoxVitesse->ItemIndex()),
             expected[2].toUtf8());
    QCOMPARE(f.form->Label_Programme->Caption(), QStringLiteral("1/1 Pliés"));
    QVERIFY(f.form->Label_Programme->isVisible());
}

// Three items: each GO plays the standby item from its start time to the millisecond; the
// first ends by a click, the second at its stop time, the third at the music's end; each time
// the next comes on standby without playing, and the played ones are marked.
void tst_PlanRun::runsInOrder()
{
    PlayFixture f(Library, Length);
    openPlan(f, Monday);
    PlanRun &plan = planOf(f);
    TForm1 &w = *f.form;

    QCOMPARE(w.Label_Programme->Caption(), QStringLiteral("1/3 Pliés"));
    w.FormClick(&w);
    QCOMPARE(w.MediaPlayer->Position(), 0);
    QCOMPARE(plan.runner().playing(), 0);
    f.tick(1000);
    QCOMPARE(w.Label_Programme->Caption(), QStringLiteral("1/3 Pliés — reste 0:59"));
    w.FormClick(&w);
    QCoreApplication::processEvents();
    QCOMPARE(Joue, 0);
    QVERIFY(plan.played(0));
    QCOMPARE(shown(w), (QStringList{"Marches/", "Marche", "", "Marche", "20%"}));
    QCOMPARE(w.Label_Programme->Caption(), QStringLiteral("2/3 Tendus"));

    w.FormClick(&w);
    QCOMPARE(w.MediaPlayer->Position(), 12500);
    QCOMPARE(plan.timeLeftMs(), 7500);
    QCOMPARE(tickToTheEnd(f), 20000); // the position at the tick that ended the play
    QVERIFY(plan.played(1));
    QCOMPARE(w.Label_Programme->Caption(), QStringLiteral("3/3 Grand allegro"));

    w.FormClick(&w);
    QCOMPARE(w.MediaPlayer->Position(), 54000);
    tickToTheEnd(f);
    QCOMPARE(plan.runner().standby(), -1);
    QVERIFY(plan.runner().finished());
    QCOMPARE(w.Label_Programme->Caption(), QStringLiteral("Programme terminé"));
}

void tst_PlanRun::pageKeys_data()
{
    QTest::addColumn<bool>("withPlan");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("standby"); // -1: no plan
    QTest::addColumn<int>("row"); // the variant list's current row afterwards
    QTest::newRow("Page Down moves the standby") << true << int(Qt::Key_PageDown) << 1 << 0;
    QTest::newRow("Page Up at the first item") << true << int(Qt::Key_PageUp) << 0 << 0;
    QTest::newRow("Page Down stays the list's without a plan")
        << false << int(Qt::Key_PageDown) << -1 << 2;
}

// While a plan is open Page Down and Page Up (a presenter remote's arrows) move the standby,
// from any control; without one they stay the lists' keys.
void tst_PlanRun::pageKeys()
{
    QFETCH(bool, withPlan);
    QFETCH(int, key);
    QFETCH(int, standby);
    QFETCH(int, row);
    PlayFixture f(Library, Length);
    TForm1 &w = *f.form;
    if (withPlan)
        openPlan(f, "#EXTM3U\n../Valses/Valse lente.wav\n../Marches/Marche.wav\n");
    else
        f.choose("Valses/", "Valse lente");
    w.ListBoxVitesse->setItemIndex(0);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.ListBoxVitesse->setFocus();
    QTest::keyClick(w.ListBoxVitesse, Qt::Key(key));
    QCOMPARE(planOf(f).runner().standby(), withPlan ? standby : -1);
    QCOMPARE(w.ListBoxVitesse->currentRow(), row);
    QCOMPARE(Joue, 0);
}

// Next and Previous: while stopped they move the standby and play nothing; while an item plays
// the next one plays, from its start time; nothing happens beyond either end.
void tst_PlanRun::nextAndPrevious()
{
    PlayFixture f(Library, Length);
    openPlan(f, Monday);
    PlanRun &plan = planOf(f);
    TForm1 &w = *f.form;
    QVERIFY(!plan.canGoPrevious());
    plan.previous();
    QCOMPARE(plan.runner().standby(), 0);
    plan.next();
    QCOMPARE(plan.runner().standby(), 1);
    QCOMPARE(Joue, 0);
    QCOMPARE(shown(w)[1], QStringLiteral("Marche"));
    plan.previous();
    QCOMPARE(plan.runner().standby(), 0);
    w.FormClick(&w);
    plan.next();
    QCOMPARE(Joue, 1);
    QCOMPARE(plan.runner().playing(), 1);
    QCOMPARE(w.MediaPlayer->Position(), 12500);
    QCOMPARE(w.MediaPlayer->FileName(), QByteArray("Marches/Marche.wav"));
    QVERIFY(plan.played(0));
    plan.next();
    QCOMPARE(plan.runner().playing(), 2);
    QVERIFY(!plan.canGoNext());
    plan.next();
    QCOMPARE(plan.runner().playing(), 2);
    QCOMPARE(w.MediaPlayer->Position(), 54000);
}

// A screen reader hears each new standby item once, and the end of the plan.
void tst_PlanRun::announcesEachStandby()
{
    PlayFixture f(Library, Length);
    Said said(f.form->findChild<Toolkit::TAnnouncer *>(QStringLiteral("AnnoncePlan")));
    openPlan(f, Monday);
    PlanRun &plan = planOf(f);
    plan.next();
    plan.next();
    plan.next();
    f.form->FormClick(f.form.get());
    f.form->FormClick(f.form.get());
    QCoreApplication::processEvents();
    QCOMPARE(said.texts,
             (QStringList{"1 sur 3 Pliés", "2 sur 3 Tendus", "3 sur 3 Grand allegro",
                          "Programme terminé"}));
}

// A choice by hand while a plan is open plays as always and is not counted; the first Next
// brings the standby item back where it was, the second moves it.
void tst_PlanRun::choiceByHand()
{
    PlayFixture f(Library, Length);
    openPlan(f, Monday);
    PlanRun &plan = planOf(f);
    TForm1 &w = *f.form;
    f.choose("Marches/", "Marche");
    QVERIFY(!plan.standbyShown());
    QCOMPARE(w.Label_Programme->Caption(),
             QStringLiteral("Choix à la main ; en attente : 1/3 Pliés"));
    w.FormClick(&w);
    QCOMPARE(w.MediaPlayer->FileName(), QByteArray("Marches/Marche.wav"));
    QCOMPARE(plan.runner().playing(), -1);
    QVERIFY(plan.canGoNext());
    plan.next();
    QCOMPARE(Joue, 0);
    QCOMPARE(plan.runner().standby(), 0);
    QVERIFY(plan.standbyShown());
    QVERIFY(!plan.played(0));
    QCOMPARE(shown(w)[2], QStringLiteral("90"));
    plan.next();
    QCOMPARE(plan.runner().standby(), 1);
}

// A key or a remote within half a second of the last GO is refused; the mouse is not.
void tst_PlanRun::goGuard()
{
    PlayFixture f(Library, Length);
    TForm1 &w = *f.form;
    f.choose("Valses/", "Valse lente");
    // Without a plan, as before.
    w.RemoteClick(&w);
    w.RemoteClick(&w);
    QCOMPARE(Joue, 0);
    openPlan(f, Monday);
    w.RemoteClick(&w);
    w.RemoteClick(&w);
    QCOMPARE(Joue, 1);
    w.FormClick(&w);
    QCOMPARE(Joue, 0);
}

// The standby item's file removed before a GO from a key: nothing starts, the item is passed
// over with the reason, the next one comes on standby.
void tst_PlanRun::fileGoneBeforeGo()
{
    PlayFixture f(Library, Length);
    openPlan(f, Monday);
    TForm1 &w = *f.form;
    f.tree.remove("Valses/Valse lente_90.wav");
    w.RemoteClick(&w);
    QCOMPARE(Joue, 0);
    QCOMPARE(planOf(f).runner().standby(), 1);
    QCOMPARE(w.Label_Programme->Caption(),
             QStringLiteral("2/3 Tendus (1/3 Pliés passé : fichier introuvable)"));
}

void tst_PlanRun::unplayable_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QString>("why");
    QTest::newRow("missing") << QByteArray("../Valses/Absente.wav")
                             << QStringLiteral("fichier introuvable");
    QTest::newRow("a folder") << QByteArray("../Dossier_1.wav")
                              << QStringLiteral("c'est un dossier");
    QTest::newRow("not a WAV file")
        << QByteArray("../Valses/Texte.wav") << QStringLiteral("ce n'est pas un fichier son WAV");
    QTest::newRow("a URL") << QByteArray("https://example.org/valse.wav")
                           << QStringLiteral("c'est une adresse de réseau, pas un fichier");
    QTest::newRow("not a .wav name")
        << QByteArray("../Valses/Valse.mp3") << QStringLiteral("son nom ne finit pas par « .wav »");
}

// An item that cannot play is shown as such and passed over, with the reason in the plan's line.
void tst_PlanRun::unplayable()
{
    QFETCH(QByteArray, location);
    QFETCH(QString, why);
    PlayFixture f(Library, Length);
    f.tree.addFolder("Dossier_1.wav/");
    f.tree.add("Valses/Texte.wav", "pas du son\n");
    f.tree.add("Valses/Valse.mp3", "ID3");
    openPlan(f,
             "#EXTM3U\n#EXTINF:60,Pliés\n../Valses/Valse lente.wav\n#EXTINF:60,Tendus\n" + location
                 + "\n#EXTINF:60,Frappés\n../Marches/Marche.wav\n");
    PlanRun &plan = planOf(f);
    TForm1 &w = *f.form;
    w.FormClick(&w);
    w.FormClick(&w);
    QCoreApplication::processEvents();
    QCOMPARE(plan.runner().standby(), 2);
    QCOMPARE(plan.problem(1), why);
    QCOMPARE(w.Label_Programme->Caption(),
             QStringLiteral("3/3 Frappés (2/3 Tendus passé : %1)").arg(why));
    QCOMPARE(shown(w)[1], QStringLiteral("Marche"));

    // Next while the first item plays: the cut music does not start again in its place.
    plan.setStandby(0);
    w.FormClick(&w);
    QCOMPARE(plan.runner().playing(), 0);
    plan.next();
    QCoreApplication::processEvents();
    QCOMPARE(Joue, 0);
    QCOMPARE(plan.runner().playing(), -1);
    QCOMPARE(plan.runner().standby(), 2);
    QCOMPARE(shown(w)[1], QStringLiteral("Marche"));
}

// Times beyond the music's end are taken by a rule, which the plan's line states.
void tst_PlanRun::timesBeyondTheMusic()
{
    PlayFixture f(Library, Length);
    openPlan(f,
             "#EXTM3U\n#EXTINF:60,Pliés\n#EXTVLCOPT:start-time=70\n"
             "#EXTVLCOPT:stop-time=80\n../Valses/Valse lente.wav\n");
    TForm1 &w = *f.form;
    const QString line =
        QStringLiteral("1/1 Pliés (Le début (70 s) est après la fin de la musique (60 s) : "
                       "le morceau part du début. L'arrêt (80 s) est après la fin de la "
                       "musique (60 s) : le morceau joue jusqu'à la fin.)");
    QCOMPARE(planOf(f).line(), line);
    // Shown on one line left of the buttons, cut at its end.
    const QString shownLine = w.Label_Programme->Caption();
    QVERIFY2(shownLine.endsWith(QChar(0x2026)), qPrintable(shownLine));
    QVERIFY(line.startsWith(shownLine.chopped(1)));
    QVERIFY(w.Label_Programme->geometry().right() < w.ButtonDefaut->x());
    QCOMPARE(w.ButtonDebut->text(), QStringLiteral("Début"));
    w.FormClick(&w);
    QCOMPARE(w.MediaPlayer->Position(), 0);
}

void tst_PlanRun::standbyStartEdited_data()
{
    QTest::addColumn<int>("startMs");
    QTest::addColumn<QString>("caption"); // the start point's button afterwards
    QTest::newRow("to the beginning") << 0 << QStringLiteral("Début");
    QTest::newRow("later") << 30000 << QStringLiteral("50%");
}

// The start time of the item on standby typed anew: GO plays from there.
void tst_PlanRun::standbyStartEdited()
{
    QFETCH(int, startMs);
    QFETCH(QString, caption);
    PlayFixture f(Library, Length);
    openPlan(f, Monday);
    PlanRun &plan = planOf(f);
    TForm1 &w = *f.form;
    plan.next();
    QCOMPARE(w.ButtonDebut->text(), QStringLiteral("20%"));
    plan.setTimes(1, startMs, 40000, -1);
    QCOMPARE(w.ButtonDebut->text(), caption);
    w.FormClick(&w);
    QCOMPARE(plan.runner().playing(), 1);
    QCOMPARE(w.MediaPlayer->Position(), startMs);
}

// The stop time taken off the item that plays: the play, whose sound fades to the stop it began
// with, still ends there rather than going on in silence.
void tst_PlanRun::stopEditedWhilePlaying()
{
    PlayFixture f(Library, Length);
    openPlan(f, Monday);
    PlanRun &plan = planOf(f);
    TForm1 &w = *f.form;
    plan.next();
    w.FormClick(&w);
    plan.setTimes(1, 12500, -1, -1);
    QCOMPARE(plan.timeLeftMs(), 7500);
    QCOMPARE(tickToTheEnd(f), 20000);
    QCOMPARE(w.Label_Programme->Caption(), QStringLiteral("3/3 Grand allegro"));
}

// Every setting of a plan and the lines another player wrote survive a save and a reopen; a
// label typed in the editor is saved.
void tst_PlanRun::settingsSurviveSaveAndReopen()
{
    PlayFixture f(Library, Length);
    const QByteArray text = "#EXTM3U\n"
                            "#PLAYLIST:Lundi\n"
                            "#EXTGENRE:Classique\n"
                            "#EXTINF:183,Pliés\n"
                            "#EXTVLCOPT:start-time=12.5\n"
                            "#EXTVLCOPT:stop-time=58\n"
                            "#VELMARO:fade=2.5\n"
                            "#EXTVLCOPT:network-caching=1000\n"
                            "../Valses/Valse lente_ 120.wav\n"
                            "#EXTINF:-1,Tendus\n"
                            "../Marches/Marche.wav\n"
                            "#EXTALB:fin\n";
    openPlan(f, text);
    PlanRun &plan = planOf(f);
    const Plan::Document before = plan.document();
    PlanEditor &editor = *planEditorOf(*f.form, plan);
    QAbstractItemModel &rows = *editor.table->model();
    QVERIFY(rows.setData(rows.index(1, PlanEditor::Label), QStringLiteral("Tendus à la barre")));
    QVERIFY(plan.modified());
    QVERIFY(editor.savePlan());
    QVERIFY(!plan.modified());
    QCOMPARE(plan.open("Cours/lundi.m3u8"), QString());
    Plan::Document expected = before;
    expected.items[1].label = QStringLiteral("Tendus à la barre");
    QCOMPARE(plan.document(), expected);
    QCOMPARE(f.tree.contents("Cours/lundi.m3u8~"), text);
}

// A plan changed on disk since it was opened is not overwritten without asking; a save that
// fails leaves the file as it was and says why.
void tst_PlanRun::changedOnDiskOrFailedSave()
{
    PlayFixture f(Library, Length);
    openPlan(f, Monday);
    PlanRun &plan = planOf(f);
    PlanEditor &editor = *planEditorOf(*f.form, plan);
    const QByteArray theirs = Monday + "#EXTINF:60,Révérence\n../Valses/Valse lente.wav\n";
    QTest::qWait(10); // a later time stamp
    f.tree.add("Cours/lundi.m3u8", theirs);
    plan.setLabel(0, QStringLiteral("Pliés lents"));
    int asked = 0;
    editor.askOverwrite = [&asked] {
        ++asked;
        return false;
    };
    QVERIFY(!editor.savePlan());
    QCOMPARE(asked, 1);
    QCOMPARE(f.tree.contents("Cours/lundi.m3u8"), theirs);

    editor.askOverwrite = [] { return true; };
    f.tree.add("Cours/lundi.m3u8~", "un autre fichier\n");
    ErrorBoxes boxes;
    QVERIFY(!editor.savePlan());
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Impossible d'enregistrer")),
             qPrintable(boxes.texts[0]));
    QCOMPARE(f.tree.contents("Cours/lundi.m3u8"), theirs);
}

void tst_PlanRun::addChosenWithItsStartPoint_data()
{
    QTest::addColumn<bool>("menuKey"); // else a right press on the row
    QTest::newRow("a right press on the variant's row") << false;
    QTest::newRow("the Menu key on the variant's row") << true;
}

// "Ajouter au programme", as a teacher does it: the variant chosen by a click, the start point
// by a click on the bar at 25 %, the menu opened on the variant's row (which chooses it again
// and takes the start point back to "Début") and the entry clicked in it. The item carries the
// start point shown before the menu opened; saved in a folder of its own, its location is
// relative to the plan.
void tst_PlanRun::addChosenWithItsStartPoint()
{
    QFETCH(bool, menuKey);
    PlayFixture f(Library, Length);
    TForm1 &w = *f.form;
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.choose("Valses/", "Valse lente");
    Toolkit::TListBox &list = *w.ListBoxVitesse;
    const QPoint onRow = variantRow(w, "90");
    QVERIFY(!onRow.isNull());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, onRow);
    QCOMPARE(Vitesse, QByteArray("90"));
    QTest::mouseClick(w.ProgressBar, Qt::LeftButton, {}, QPoint(250, w.ProgressBar->height() / 2));
    QCOMPARE(w.ButtonDebut->text(), QStringLiteral("25%"));

    if (menuKey) {
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Menu);
    } else {
        QTest::mousePress(list.viewport(), Qt::RightButton, {}, onRow);
    }
    QTRY_VERIFY(w.VariantsMenu->isVisible());
    QCOMPARE(w.ButtonDebut->text(), QStringLiteral("Début")); // the row chosen again
    QAction *add = addEntry(w);
    QVERIFY(add);
    QTest::mouseClick(w.VariantsMenu, Qt::LeftButton, {},
                      w.VariantsMenu->actionGeometry(add).center());
    QTRY_VERIFY(!w.VariantsMenu->isVisible());

    PlanRun &plan = planOf(f);
    QVERIFY(plan.isOpen());
    QCOMPARE(plan.document().items.size(), 1);
    const Plan::Item &item = plan.document().items[0];
    QCOMPARE(item.label, QStringLiteral("Valse lente"));
    QCOMPARE(item.startMs, 15000);
    QCOMPARE(item.lengthS, 60);
    QVERIFY(plan.standbyShown());
    QCOMPARE(w.ButtonDebut->text(), QStringLiteral("25%"));
    f.tree.addFolder("Cours/");
    QCOMPARE(plan.saveAs("Cours/mardi.m3u8"), QString());
    QCOMPARE(plan.document().items[0].location, QByteArray("../Valses/Valse lente_90.wav"));
    QVERIFY(planEditorOf(*f.form, plan)->isVisible());
}

// With no music chosen nothing is added, and the editor says so (not that an item plays).
void tst_PlanRun::addChosenWithNothingChosen()
{
    PlayFixture f(Library, Length);
    TForm1 &w = *f.form;
    QAction *add = addEntry(w);
    QVERIFY(add);
    add->trigger();
    PlanRun &plan = planOf(f);
    QVERIFY(!plan.isOpen());
    QCOMPARE(planEditorOf(w, plan)->status->text(),
             QStringLiteral("Rien n'a été ajouté : aucune variante n'est choisie. Choisissez une "
                            "musique et sa variante, puis ajoutez-la."));
}

// The editor's rows: moved and removed by its keys, the standby item following its row.
void tst_PlanRun::editorRows()
{
    PlayFixture f(Library, Length);
    openPlan(f, Monday);
    PlanRun &plan = planOf(f);
    PlanEditor &editor = *planEditorOf(*f.form, plan);
    showPlanEditor(*f.form, plan);
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTableView &table = *editor.table;
    QAbstractItemModel &rows = *table.model();
    const auto text = [&rows](int row, int column) {
        return rows.index(row, column).data().toString();
    };
    QCOMPARE(rows.rowCount(), 3);
    QCOMPARE(text(1, PlanEditor::Start), QStringLiteral("12,5"));
    QCOMPARE(text(0, PlanEditor::State), QStringLiteral("en attente"));
    table.setFocus();
    table.setCurrentIndex(rows.index(0, PlanEditor::Piece));
    QTest::keyClick(&table, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(plan.document().items[1].label, QStringLiteral("Pliés"));
    QCOMPARE(plan.runner().standby(), 1);
    QCOMPARE(table.currentIndex().row(), 1);
    QTest::keyClick(&table, Qt::Key_Delete);
    QCOMPARE(plan.document().items.size(), 2);
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(text(1, PlanEditor::Label), QStringLiteral("Grand allegro"));
    QCOMPARE(plan.runner().standby(), 1);
    QCOMPARE(shown(*f.form)[1], QStringLiteral("Fanfare"));
    rows.setData(rows.index(0, PlanEditor::Stop), QStringLiteral("5"));
    QCOMPARE(plan.document().items[0].stopMs, -1);
    QCOMPARE(editor.status->text(),
             QStringLiteral("La fin doit venir après le début : l'exercice est joué jusqu'à la "
                            "fin de la musique."));
    rows.setData(rows.index(0, PlanEditor::Stop), QStringLiteral("30,5"));
    QCOMPARE(plan.document().items[0].stopMs, 30500);
    QVERIFY(!table.accessibleName().isEmpty());
}

// The only row of a plan removed in the editor: an empty plan, nothing on standby.
void tst_PlanRun::lastItemRemoved()
{
    PlayFixture f(Library, Length);
    openPlan(f, "#EXTM3U\n#EXTINF:60,Pliés\n../Valses/Valse lente_90.wav\n");
    PlanRun &plan = planOf(f);
    PlanEditor &editor = *planEditorOf(*f.form, plan);
    showPlanEditor(*f.form, plan);
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.table->setFocus();
    editor.table->setCurrentIndex(editor.model->index(0, PlanEditor::Piece));
    QTest::keyClick(editor.table, Qt::Key_Delete);
    QCOMPARE(plan.document().items.size(), 0);
    QCOMPARE(editor.model->rowCount(), 0);
    QCOMPARE(plan.runner().standby(), -1);
    QCOMPARE(f.form->Label_Programme->Caption(), QStringLiteral("Programme vide"));
    QVERIFY(plan.modified());
}

// Over MPRIS: the standby item as the title ("1/3 Pliés — Valse lente 90"), the plan as the
// album, Next and Previous where they apply, each change told.
void tst_PlanRun::remoteReadsThePlan()
{
    PlayFixture f(Library, Length);
    MprisBridge remote(*f.form, f.parts.plan);
    Mpris::PlayerState &state = remote.state();
    QSignalSpy changes(&state, &Mpris::PlayerState::changed);
    openPlan(f, Monday);
    QCOMPARE(state.track().title, QStringLiteral("1/3 Pliés — Valse lente 90"));
    QCOMPARE(state.track().album, QStringLiteral("Lundi"));
    QVERIFY(state.canGoNext());
    QVERIFY(!state.canGoPrevious());
    changes.clear();
    state.next();
    QCOMPARE(Joue, 0);
    QCOMPARE(state.track().title, QStringLiteral("2/3 Tendus — Marche"));
    QVERIFY(state.canGoPrevious());
    bool told = false;
    for (const QList<QVariant> &change : changes)
        told = told || change[0].toStringList().contains(QStringLiteral("CanGoPrevious"));
    QVERIFY(told);
    state.next();
    QVERIFY(!state.canGoNext());
    state.previous();
    QCOMPARE(planOf(f).runner().standby(), 1);
}

void tst_PlanRun::anotherPlanWhileAnItemPlays_data()
{
    QTest::addColumn<bool>("another"); // else "Nouveau"
    QTest::addColumn<QString>("line");
    QTest::newRow("another plan opened") << true << QStringLiteral("1/1 Révérence");
    QTest::newRow("a new plan") << false << QStringLiteral("Programme vide");
}

// An item with a stop time plays when another plan is opened (or a new one): the item's play
// ends with its plan, at once (no play goes on in silence past the stop time), and the new plan
// stands as opened.
void tst_PlanRun::anotherPlanWhileAnItemPlays()
{
    QFETCH(bool, another);
    QFETCH(QString, line);
    PlayFixture f(Library, Length);
    openPlan(f, Monday);
    PlanRun &plan = planOf(f);
    TForm1 &w = *f.form;
    plan.next();
    w.FormClick(&w);
    QCOMPARE(plan.runner().playing(), 1);
    // The stop time is the play's own: the player's lasting one stays unset.
    QCOMPARE(plan.playOptions(1).stopMs, 20000);
    QCOMPARE(w.MediaPlayer->stopTime(), -1);
    f.tick(1000);
    QVERIFY(f.output->isRunning());
    if (another) {
        f.tree.add("Cours/mardi.m3u8",
                   "#EXTM3U\n#EXTINF:60,Révérence\n../Valses/Valse lente.wav\n");
        QCOMPARE(plan.open("Cours/mardi.m3u8"), QString());
    } else {
        planEditorOf(w, plan)->newPlan();
    }
    QCoreApplication::processEvents();
    QCOMPARE(Joue, 0);
    QVERIFY(!f.output->isRunning());
    QCOMPARE(plan.runner().playing(), -1);
    QCOMPARE(w.Label_Programme->Caption(), line);
    // The next GO plays the new plan's item, or the window's choice to its end.
    w.FormClick(&w);
    QCOMPARE(plan.runner().playing(), another ? 0 : -1);
    QCOMPARE(plan.timeLeftMs() >= 0, another);
}

void tst_PlanRun::defaultMarkedMeanwhile_data()
{
    QTest::addColumn<bool>("savedBefore"); // the plan opened after the marking
    QTest::addColumn<int>("item");
    QTest::addColumn<QByteArray>("file"); // what its GO plays
    QTest::newRow("the variant marked, the plan open")
        << false << 0 << QByteArray("Valses/Valse lente_ 90.wav");
    QTest::newRow("the variant marked, a plan saved before")
        << true << 0 << QByteArray("Valses/Valse lente_ 90.wav");
    QTest::newRow("the former default unmarked")
        << false << 2 << QByteArray("Valses/Valse lente_120.wav");
    QTest::newRow("the plain file, another variant marked")
        << false << 1 << QByteArray("Valses/Valse lente.wav");
}

// "Par défaut" pressed on a variant renames the music's files: the plan's items still find
// their variants, play them, and the next save names their files as they are now.
void tst_PlanRun::defaultMarkedMeanwhile()
{
    QFETCH(bool, savedBefore);
    QFETCH(int, item);
    QFETCH(QByteArray, file);
    PlayFixture f(Library, Length);
    TForm1 &w = *f.form;
    const QByteArray text = "#EXTM3U\n"
                            "#EXTINF:60,Pliés\n../Valses/Valse lente_90.wav\n"
                            "#EXTINF:60,Tendus\n../Valses/Valse lente.wav\n"
                            "#EXTINF:60,Frappés\n../Valses/Valse lente_ 120.wav\n";
    f.tree.add("Cours/lundi.m3u8", text);
    const auto markNinety = [&] {
        f.choose("Valses/", "Valse lente");
        QTest::mouseClick(w.ListBoxVitesse->viewport(), Qt::LeftButton, {}, variantRow(w, "90"));
        QCOMPARE(Vitesse, QByteArray("90"));
        QTest::mouseClick(w.ButtonDefaut, Qt::LeftButton);
        QVERIFY(QFile::exists(QStringLiteral("Valses/Valse lente_ 90.wav")));
    };
    if (savedBefore)
        markNinety();
    PlanRun &plan = planOf(f);
    QCOMPARE(plan.open("Cours/lundi.m3u8"), QString());
    if (!savedBefore)
        markNinety();
    plan.setStandby(item);
    if (!plan.standbyShown())
        plan.next(); // the plan back after the window's own choice
    QVERIFY2(plan.problem(item).isEmpty(), qPrintable(plan.problem(item)));
    QCOMPARE(plan.runner().standby(), item);
    QVERIFY(plan.standbyShown());
    w.FormClick(&w);
    QCOMPARE(plan.runner().playing(), item);
    QCOMPARE(w.MediaPlayer->FileName(), file);
    w.FormClick(&w);
    QCoreApplication::processEvents();
    QCOMPARE(plan.save(true), QString());
    QCOMPARE(f.tree.contents("Cours/lundi.m3u8"),
             QByteArray("#EXTM3U\n"
                        "#EXTINF:60,Pliés\n../Valses/Valse lente_ 90.wav\n"
                        "#EXTINF:60,Tendus\n../Valses/Valse lente.wav\n"
                        "#EXTINF:60,Frappés\n../Valses/Valse lente_120.wav\n"));
}

// The standby item's variant marked as the default in the window, then its row (named anew)
// chosen: the window shows the plan's item again, and GO plays it as the plan's.
void tst_PlanRun::defaultMarkedOnStandby()
{
    PlayFixture f(Library, Length);
    openPlan(f, "#EXTM3U\n#EXTINF:60,Pliés\n../Valses/Valse lente_90.wav\n");
    PlanRun &plan = planOf(f);
    TForm1 &w = *f.form;
    QVERIFY(plan.standbyShown());
    QTest::mouseClick(w.ButtonDefaut, Qt::LeftButton);
    QVERIFY(QFile::exists(QStringLiteral("Valses/Valse lente_ 90.wav")));
    QTest::mouseClick(w.ListBoxVitesse->viewport(), Qt::LeftButton, {}, variantRow(w, " 90"));
    QCOMPARE(Vitesse, QByteArray(" 90"));
    QVERIFY(plan.standbyShown());
    QCOMPARE(w.Label_Programme->Caption(), QStringLiteral("1/1 Pliés"));
    QCOMPARE(plan.file(0), QByteArray("Valses/Valse lente_ 90.wav"));
    w.FormClick(&w);
    QCOMPARE(plan.runner().playing(), 0);
}

void tst_PlanRun::unreadableOrReadOnlyOnSave_data()
{
    QTest::addColumn<bool>("readOnly"); // else unreadable
    QTest::addColumn<QString>("said"); // the start of the error box's text
    QTest::newRow("unreadable") << false
                                << QStringLiteral("Impossible d'ouvrir le programme "
                                                  "« Cours/lundi.m3u8 » : ");
    QTest::newRow("marked read-only")
        << true
        << QStringLiteral("Le programme « Cours/lundi.m3u8 » n'est pas enregistré : le fichier "
                          "est en lecture seule. Enregistrez-le sous un autre nom "
                          "(« Enregistrer sous… »).");
}

// Saving over a plan file that cannot be read, or that is marked read-only: nothing is asked
// about changes made elsewhere, the error says what is the matter, the file stays as it was.
void tst_PlanRun::unreadableOrReadOnlyOnSave()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, said);
    PlayFixture f(Library, Length);
    openPlan(f, Monday);
    PlanRun &plan = planOf(f);
    PlanEditor &editor = *planEditorOf(*f.form, plan);
    plan.setLabel(0, QStringLiteral("Pliés lents"));
    int asked = 0;
    editor.askOverwrite = [&asked] { return ++asked, true; };
    std::optional<UnreadableFile> locked;
    if (readOnly) {
        QCOMPARE(::chmod("Cours/lundi.m3u8", 0444), 0);
    } else {
        locked.emplace("Cours/lundi.m3u8");
        if (!locked->isUnreadable())
            QSKIP("The file still opens for reading here.");
    }
    ErrorBoxes boxes;
    QVERIFY(!editor.savePlan());
    locked.reset();
    QCOMPARE(asked, 0);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(said), qPrintable(boxes.texts[0]));
    QCOMPARE(f.tree.contents("Cours/lundi.m3u8"), Monday);
    QVERIFY(plan.modified());
}

void tst_PlanRun::passedOverOnOneLine_data()
{
    QTest::addColumn<int>("missing"); // items whose file is missing, before one that plays
    QTest::addColumn<QString>("line");
    QTest::newRow("seven missing of eight")
        << 7
        << QStringLiteral("8/8 Révérence (1/8 Exercice 1 passé : fichier introuvable ; et 6 "
                          "autres passés)");
    QTest::newRow("two missing") << 2
                                 << QStringLiteral("3/3 Révérence (1/3 Exercice 1 passé : "
                                                   "fichier introuvable ; et 1 autre passé)");
    QTest::newRow("a thousand missing with long labels")
        << 1000
        << QStringLiteral("1001/1001 Révérence (1/1001 Exercice 1 ") + QString(68, QLatin1Char('x'))
            + QChar(0x2026)
            + QStringLiteral(" passé : fichier introuvable ; et 999 autres passés)");
}

// Items passed over on the way to the standby: the first is said and how many more, on one line
// that fits left of the buttons; a screen reader hears that line, not a list of them all.
void tst_PlanRun::passedOverOnOneLine()
{
    QFETCH(int, missing);
    QFETCH(QString, line);
    PlayFixture f(Library, Length);
    Said said(f.form->findChild<Toolkit::TAnnouncer *>(QStringLiteral("AnnoncePlan")));
    QByteArray text = "#EXTM3U\n";
    const QByteArray longer = missing > 100 ? QByteArray(200, 'x') : QByteArray();
    for (int i = 1; i <= missing; ++i)
        text += "#EXTINF:60,Exercice " + QByteArray::number(i) + ' ' + longer + "\n../Absente_"
            + QByteArray::number(i) + ".wav\n";
    text.replace("Exercice 1 \n", "Exercice 1\n");
    text += "#EXTINF:60,Révérence\n../Valses/Valse lente.wav\n";
    openPlan(f, text);
    TForm1 &w = *f.form;
    QCOMPARE(planOf(f).line(), line);
    QVERIFY(w.Label_Programme->geometry().right() < w.ButtonDefaut->x());
    QCOMPARE(said.texts.size(), 1);
    QVERIFY2(said.texts[0].size() < 300, qPrintable(said.texts[0]));
}

// A plan where nothing can play: finished at once, and Previous, which would only pass over the
// same items again, is not offered to a remote. An item without a label goes by its file's name.
void tst_PlanRun::nothingCanPlay()
{
    PlayFixture f(Library, Length);
    MprisBridge remote(*f.form, f.parts.plan);
    Mpris::PlayerState &state = remote.state();
    openPlan(f, "#EXTM3U\nhttp://radio.example/flux\n#EXTINF:60,Tendus\n../Absente.wav\n");
    PlanRun &plan = planOf(f);
    QVERIFY(plan.runner().finished());
    QVERIFY(!plan.canGoPrevious());
    QVERIFY(!state.canGoPrevious());
    QVERIFY(!state.canGoNext());
    QCOMPARE(f.form->Label_Programme->Caption(),
             QStringLiteral("Programme terminé (1/2 flux passé : c'est une adresse de réseau, pas "
                            "un fichier ; et 1 autre passé)"));
}

void tst_PlanRun::previousOverUnplayable_data()
{
    QTest::addColumn<QByteArray>("items"); // their files, in Valses/, "-" for a missing one
    QTest::addColumn<bool>("playFirst"); // the first item played to its end first
    QTest::addColumn<int>("standby"); // before Previous
    QTest::addColumn<bool>("canGoPrevious");
    QTest::addColumn<int>("standbyAfter");
    QTest::newRow("back past a missing item")
        << QByteArray("Valse lente.wav,-,Valse lente_90.wav") << false << 2 << true << 0;
    QTest::newRow("the plan finished past a missing last item")
        << QByteArray("Valse lente.wav,-") << true << -1 << true << 0;
    QTest::newRow("nothing playable before")
        << QByteArray("-,-,Valse lente.wav") << false << 2 << false << 2;
}

// Previous while stopped goes back to the nearest item that may play, past those known not to;
// with none before, it is not offered.
void tst_PlanRun::previousOverUnplayable()
{
    QFETCH(QByteArray, items);
    QFETCH(bool, playFirst);
    QFETCH(int, standby);
    QFETCH(bool, canGoPrevious);
    QFETCH(int, standbyAfter);
    PlayFixture f(Library, Length);
    QByteArray text = "#EXTM3U\n";
    for (const QByteArray &item : items.split(','))
        text += "../Valses/" + (item == "-" ? QByteArray("Absente.wav") : item) + '\n';
    openPlan(f, text);
    PlanRun &plan = planOf(f);
    TForm1 &w = *f.form;
    if (playFirst) {
        w.FormClick(&w);
        tickToTheEnd(f);
    } else {
        plan.next();
    }
    QCOMPARE(plan.runner().standby(), standby);
    QCOMPARE(plan.canGoPrevious(), canGoPrevious);
    plan.previous();
    QCOMPARE(plan.runner().standby(), standbyAfter);
    QCOMPARE(Joue, 0);
}

QTEST_MAIN(tst_PlanRun)
#include "tst_planrun.moc"
