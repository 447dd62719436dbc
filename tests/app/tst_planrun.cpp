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
#include <app/remotes/mprisbridge.h>
#include <app/window/listmenu.h>
#include <browser/fichiers.h>
#include <browser/repertoires.h>
#include <plan/planfile.h>
#include <toolkit/listbox.h>

#include <errorboxes.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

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
    void addChosenWithItsStartPoint();
    void editorRows();
    void remoteReadsThePlan();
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
    QCOMPARE(w.Label_Programme->Caption(),
             QStringLiteral("1/1 Pliés (Le début (70 s) est après la fin de la musique (60 s) : "
                            "le morceau part du début. L'arrêt (80 s) est après la fin de la "
                            "musique (60 s) : le morceau joue jusqu'à la fin.)"));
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

// "Ajouter au programme" adds the chosen variant with the start point the window shows; saved
// in a folder of its own, its location is relative to the plan.
void tst_PlanRun::addChosenWithItsStartPoint()
{
    PlayFixture f(Library, Length);
    TForm1 &w = *f.form;
    f.choose("Valses/", "Valse lente");
    w.ListBoxVitesse->setItemIndex(1);
    w.ListBoxVitesseMouseDown(w.ListBoxVitesse, Qt::LeftButton, Qt::NoModifier, 0, 0);
    w.ProgressBarMouseDown(w.ProgressBar, Qt::LeftButton, Qt::NoModifier, 250, 0);
    QAction *add = nullptr;
    for (QAction *a : w.VariantsMenu->actions())
        if (a->text() == QStringLiteral("Ajouter au programme"))
            add = a;
    QVERIFY(add);
    add->trigger();
    PlanRun &plan = planOf(f);
    QVERIFY(plan.isOpen());
    QCOMPARE(plan.document().items.size(), 1);
    const Plan::Item &item = plan.document().items[0];
    QCOMPARE(item.label, QStringLiteral("Valse lente"));
    QCOMPARE(item.startMs, 15000);
    QCOMPARE(item.lengthS, 60);
    QCOMPARE(QString::fromUtf8(Vitesse), shown(w)[2]);
    QVERIFY(plan.standbyShown());
    QCOMPARE(w.ButtonDebut->text(), QStringLiteral("25%"));
    f.tree.addFolder("Cours/");
    QCOMPARE(plan.saveAs("Cours/mardi.m3u8"), QString());
    QCOMPARE(plan.document().items[0].location,
             QByteArray("../Valses/Valse lente_") + Vitesse + ".wav");
    QVERIFY(planEditorOf(*f.form, plan)->isVisible());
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

QTEST_MAIN(tst_PlanRun)
#include "tst_planrun.moc"
