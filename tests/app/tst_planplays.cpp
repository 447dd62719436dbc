// SPDX-License-Identifier: GPL-3.0-or-later
// What a plan item's play is, in the window: its own stop time, fade, tempo, gain and repeat
// (none for a play by hand), its tempo on standby and changed while it plays, items that follow
// after a wait and the GO, Stop and Next during it, the repeat of eight-counts on the music's
// beat grid and its passes, R on the phrase that plays, the levels matched from the loudness
// kept beside the music.
#include "playfixture.h"

#include <app/lessonplan/planrun.h>
#include <app/phoneremote/phoneplan.h>
#include <app/remotes/mprisbridge.h>
#include <beats/beatfile.h>
#include <loudness/savedfile.h>
#include <phone/pagestate.h>
#include <plan/planfile.h>

#include <QFileInfo>
#include <QSignalSpy>

using namespace Unit1;

namespace {

constexpr int Length = 30000;
const QByteArrayList Library = {"Valses/Valse.wav", "Marches/Marche.wav", "Tangos/Tango.wav"};

PlanRun &planOf(PlayFixture &f)
{
    return *f.parts.plan;
}

void openPlan(PlayFixture &f, const QByteArray &text)
{
    f.tree.add("Cours/lundi.m3u8", text);
    QCOMPARE(planOf(f).open("Cours/lundi.m3u8"), QString());
}

// A beat every half second in bars of four from 0 s: phrases of eight counts, 4 s each, the
// first ones at 0, 4, 8 ... s; beats over `seconds` of the music.
void writeGrid(const QByteArray &wav, int seconds)
{
    QList<Beats::Beat> beats;
    for (int i = 0; i < seconds * 2; ++i)
        beats << Beats::Beat{i * 0.5, i % 4 + 1};
    QCOMPARE(Beats::writeBeats(wav, Beats::Grid(beats)), QString());
}

// Ticks until the play has ended (and lets the plan see it).
void tickToTheEnd(PlayFixture &f)
{
    for (int i = 0; i < 1000 && Joue; ++i) {
        f.tick();
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

QString line(PlayFixture &f)
{
    return planOf(f).line();
}

// Three items that follow each other: the second half a second after the first, the third a
// tenth after the second; each plays two seconds.
const QByteArray Chain = "#EXTM3U\n"
                         "#EXTINF:30,Un\n#EXTVLCOPT:stop-time=2\n#VELMARO:fade=0.5\n"
                         "../Valses/Valse.wav\n"
                         "#EXTINF:30,Deux\n#EXTVLCOPT:stop-time=2\n#VELMARO:follow=0.5\n"
                         "../Marches/Marche.wav\n"
                         "#EXTINF:30,Trois\n#EXTVLCOPT:stop-time=2\n#VELMARO:follow=0.1\n"
                         "../Tangos/Tango.wav\n";

} // namespace

class tst_PlanPlays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theItemsOptions();
    void aPlayByHandHasNone();
    void tempoOfTheItem();
    void itemsThatFollow();
    void actsDuringTheWait_data();
    void actsDuringTheWait();
    void followOntoAnItemThatCannotPlay();
    void preWait();
    void repeatOfPhrases();
    void repeatRefused_data();
    void repeatRefused();
    void repeatDroppedWhenRead();
    void repeatKey();
    void matchedLevels_data();
    void matchedLevels();
    void levelsMeasuredInTheBackground();
    void remoteCountsTheWaitDown();
    void remoteTellsThePass();
};

namespace {

// The comment of the remote's track at each change of its metadata.
struct MetadataChanges
{
    explicit MetadataChanges(Mpris::PlayerState &state)
    {
        QObject::connect(&state, &Mpris::PlayerState::changed, &state,
                         [this, &state](const QStringList &names) {
                             if (names.contains(QStringLiteral("Metadata")))
                                 comments << state.track().comment.join(QLatin1Char('|'));
                         });
    }
    QStringList comments;
};

} // namespace

// A follow's wait as a remote shows it: the comment of the metadata counts it down as the line
// does, told once a second and no more; none once the item plays, and none told per tick.
void tst_PlanPlays::remoteCountsTheWaitDown()
{
    PlayFixture f(Library, Length);
    openPlan(f,
             "#EXTM3U\n#EXTINF:30,Un\n#EXTVLCOPT:stop-time=1\n#VELMARO:fade=0\n"
             "../Valses/Valse.wav\n#EXTINF:30,Deux\n#VELMARO:follow=2.5\n"
             "../Marches/Marche.wav\n");
    MprisBridge remote(*f.form, f.parts.plan);
    Mpris::PlayerState &state = remote.state();
    f.form->RemoteClick(f.form.get());
    MetadataChanges changes(state);
    for (int i = 0; i < 5; ++i)
        f.tick();
    QCOMPARE(changes.comments, QStringList());
    QCOMPARE(state.track().comment, QStringList());
    tickToTheEnd(f);
    // 3 s, or 2 on a slow machine; then each second down to 1, as the line counts.
    QVERIFY2(line(f).startsWith(QStringLiteral("2/2 Deux — suivant dans ")), qPrintable(line(f)));
    QCOMPARE(state.track().title, QStringLiteral("2/2 Deux — Marche"));
    const QStringList waiting = state.track().comment;
    changes.comments.clear();
    const int seconds = waiting == QStringList{QStringLiteral("suivant dans 3 s")} ? 3 : 2;
    QCOMPARE(waiting, QStringList{QStringLiteral("suivant dans %1 s").arg(seconds)});
    QTRY_COMPARE_WITH_TIMEOUT(planOf(f).runner().playing(), 1, 5000);
    QStringList counted;
    for (int left = seconds - 1; left > 0; --left)
        counted << QStringLiteral("suivant dans %1 s").arg(left);
    QCOMPARE(changes.comments, counted << QString());
    for (int i = 0; i < 5; ++i)
        f.tick();
    QCOMPARE(changes.comments.size(), counted.size());
}

// A repeat's pass as a remote shows it, told when the pass changes, not at each tick.
void tst_PlanPlays::remoteTellsThePass()
{
    PlayFixture f(Library, Length);
    writeGrid("Valses/Valse.wav", 30);
    openPlan(f,
             "#EXTINF:30,Pliés\n#EXTVLCOPT:start-time=3\n#EXTVLCOPT:stop-time=16\n"
             "#VELMARO:repeat=2,3,2\n../Valses/Valse.wav\n");
    MprisBridge remote(*f.form, f.parts.plan);
    Mpris::PlayerState &state = remote.state();
    f.form->FormClick(f.form.get());
    QCOMPARE(state.track().comment, QStringList{QStringLiteral("répétition 1/2")});
    MetadataChanges changes(state);
    for (int i = 0; i < 100; ++i) // 3 s to 12 s, then 4 s to 5 s
        f.tick();
    QCOMPARE(changes.comments, QStringList{QStringLiteral("répétition 2/2")});
    QCOMPARE(state.track().title, QStringLiteral("1/1 Pliés — Valse"));
}

void tst_PlanPlays::theItemsOptions()
{
    PlayFixture f(Library, Length);
    writeGrid("Valses/Valse.wav", 30);
    openPlan(f,
             "#EXTINF:30,Pliés\n#EXTVLCOPT:start-time=1.5\n#EXTVLCOPT:stop-time=20\n"
             "#VELMARO:fade=2\n#EXTVLCOPT:rate=0.9\n#VELMARO:gain=-6\n"
             "#VELMARO:repeat=2,3,2\n../Valses/Valse.wav\n");
    const Audio::PlayOptions o = planOf(f).playOptions(0);
    QCOMPARE(o.startMs, 1500);
    QCOMPARE(o.stopMs, 20000);
    QCOMPARE(o.fadeMs, 2000);
    QCOMPARE(o.tempo, 90);
    QCOMPARE(o.gainDb, -6.0);
    // Phrases 2 and 3: from 4 s to the start of phrase 4 at 12 s, once more after the first.
    QCOMPARE(o.repeatFromMs, 4000);
    QCOMPARE(o.repeatToMs, 12000);
    QCOMPARE(o.repeatTimes, 1);
    // Its GO plays it with them; the player's lasting stop time is not touched.
    f.form->RemoteClick(f.form.get());
    QCOMPARE(planOf(f).runner().playing(), 0);
    QCOMPARE(f.form->MediaPlayer->stopTime(), -1);
    QCOMPARE(f.form->MediaPlayer->Position(), 1500);
}

void tst_PlanPlays::aPlayByHandHasNone()
{
    PlayFixture f(Library, Length);
    openPlan(f, "#EXTVLCOPT:stop-time=2\n#EXTVLCOPT:rate=0.8\n../Valses/Valse.wav\n");
    QCOMPARE(f.form->state().tempo, 80);
    // Another music chosen by hand: back to 100, and it plays past the item's stop time.
    f.choose("Marches/", "Marche");
    QCOMPARE(f.form->state().tempo, 100);
    f.form->FormClick(f.form.get());
    QCOMPARE(planOf(f).runner().playing(), -1);
    for (int i = 0; i < 30; ++i)
        f.tick();
    QCOMPARE(Joue, 1);
    QCOMPARE(f.form->MediaPlayer->Position(), 3000);
    QCOMPARE(planOf(f).timeLeftMs(), -1);
}

void tst_PlanPlays::tempoOfTheItem()
{
    PlayFixture f(Library, Length);
    openPlan(f,
             "#EXTINF:30,Pliés\n#EXTVLCOPT:start-time=10\n#EXTVLCOPT:stop-time=19\n"
             "#EXTVLCOPT:rate=0.9\n../Valses/Valse.wav\n#EXTINF:30,Tendus\n"
             "../Marches/Marche.wav\n");
    PlanRun &plan = planOf(f);
    QCOMPARE(f.form->state().tempo, 90);
    f.form->FormClick(f.form.get());
    // 9 s of music at 90 %: 10 s on the clock.
    QCOMPARE(line(f), QStringLiteral("1/2 Pliés — reste 0:10"));
    QVERIFY(!plan.modified());
    // Changed while it plays (a key, MPRIS, the phone: the window's one command).
    QVERIFY(f.form->setTempo(95));
    QCOMPARE(plan.document().items[0].tempo, 95);
    QVERIFY(plan.modified());
    f.tick();
    // 8.9 s at 95 %: 9.37 s, shown rounded up.
    QCOMPARE(line(f), QStringLiteral("1/2 Pliés — reste 0:10"));
    tickToTheEnd(f);
    // The next item names no tempo: 100.
    QCOMPARE(plan.runner().standby(), 1);
    QCOMPARE(f.form->state().tempo, 100);
    QCOMPARE(plan.save(), QString());
    QVERIFY(Plan::readFile("Cours/lundi.m3u8")
                .bytes.contains("#EXTVLCOPT:rate=0.95\n../Valses/Valse.wav\n"));
}

void tst_PlanPlays::itemsThatFollow()
{
    PlayFixture f(Library, Length);
    openPlan(f, Chain);
    PlanRun &plan = planOf(f);
    QSignalSpy started(f.form.get(), &TForm1::PlayStarted);
    f.form->RemoteClick(f.form.get());
    tickToTheEnd(f);
    QCOMPARE(plan.runner().standby(), 1);
    QCOMPARE(line(f), QStringLiteral("2/3 Deux — suivant dans 1 s"));
    QVERIFY(plan.waitLeftMs() > 0 && plan.waitLeftMs() <= 500);
    // The phone's page counts it down too.
    Phone::PageState page;
    addPlan(&plan, page);
    QCOMPARE(page.waitS, 1);
    QTRY_COMPARE(Joue, 1);
    QCOMPARE(plan.runner().playing(), 1);
    tickToTheEnd(f);
    QTRY_COMPARE(plan.runner().playing(), 2);
    tickToTheEnd(f);
    QCOMPARE(line(f), QStringLiteral("Programme terminé"));
    QCOMPARE(started.size(), 3);
}

void tst_PlanPlays::actsDuringTheWait_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("playing"); // after the press and the wait's time
    QTest::addColumn<int>("standby");
    QTest::addColumn<int>("plays"); // starts counted after the first
    QTest::newRow("GO: at once, once") << "go" << 1 << 1 << 1;
    QTest::newRow("Stop: nothing starts") << "stop" << -1 << 1 << 0;
    QTest::newRow("Next: the standby moves, nothing starts") << "next" << -1 << 2 << 0;
    QTest::newRow("Previous: back, nothing starts") << "previous" << -1 << 0 << 0;
}

void tst_PlanPlays::actsDuringTheWait()
{
    QFETCH(QString, press);
    PlayFixture f(Library, Length);
    openPlan(f, Chain);
    PlanRun &plan = planOf(f);
    // Started by a click: the GO guard counts keys and remotes only.
    f.form->FormClick(f.form.get());
    tickToTheEnd(f);
    QVERIFY(plan.waitLeftMs() > 0);
    QSignalSpy started(f.form.get(), &TForm1::PlayStarted);
    if (press == QLatin1String("go"))
        f.form->RemoteClick(f.form.get());
    else if (press == QLatin1String("stop"))
        f.form->stop();
    else if (press == QLatin1String("next"))
        plan.next();
    else
        plan.previous();
    QCOMPARE(plan.waitLeftMs(), -1);
    QTest::qWait(700);
    QTEST(plan.runner().playing(), "playing");
    QTEST(plan.runner().standby(), "standby");
    QTEST(int(started.size()), "plays");
}

void tst_PlanPlays::followOntoAnItemThatCannotPlay()
{
    PlayFixture f(Library, Length);
    QByteArray chain = Chain;
    chain.replace("../Marches/Marche.wav", "../Marches/Absente.wav");
    openPlan(f, chain);
    PlanRun &plan = planOf(f);
    f.form->RemoteClick(f.form.get());
    tickToTheEnd(f);
    // Passed over, the line says why, and the chain goes on with the third.
    QCOMPARE(plan.runner().standby(), 2);
    QVERIFY2(line(f).startsWith(QStringLiteral("3/3 Trois — suivant dans 1 s (2/3 Deux passé : ")),
             qPrintable(line(f)));
    QTRY_COMPARE(plan.runner().playing(), 2);
}

void tst_PlanPlays::preWait()
{
    PlayFixture f(Library, Length);
    openPlan(f, "#EXTINF:30,Un\n#VELMARO:prewait=0.4\n../Valses/Valse.wav\n");
    PlanRun &plan = planOf(f);
    f.form->RemoteClick(f.form.get());
    QCOMPARE(Joue, 0);
    QCOMPARE(line(f), QStringLiteral("1/1 Un — suivant dans 1 s"));
    QTRY_COMPARE(Joue, 1);
    QCOMPARE(plan.runner().playing(), 0);
}

void tst_PlanPlays::repeatOfPhrases()
{
    PlayFixture f(Library, Length);
    writeGrid("Valses/Valse.wav", 30);
    openPlan(f,
             "#EXTINF:30,Pliés\n#EXTVLCOPT:start-time=3\n#EXTVLCOPT:stop-time=16\n"
             "#VELMARO:repeat=2,3,2\n../Valses/Valse.wav\n");
    PlanRun &plan = planOf(f);
    f.form->FormClick(f.form.get());
    QCOMPARE(line(f), QStringLiteral("1/1 Pliés — reste 0:21 — répétition 1/2"));
    int last = 3000;
    bool wrapped = false;
    for (int i = 0; i < 100; ++i) {
        f.tick();
        const int position = f.form->MediaPlayer->Position();
        if (position < last) {
            // Back to the start of phrase 2 once, at the end of phrase 3.
            QVERIFY(!wrapped);
            QVERIFY2(last >= 11900 && position >= 4000 && position <= 4100,
                     qPrintable(QStringLiteral("%1 -> %2").arg(last).arg(position)));
            wrapped = true;
        }
        last = position;
    }
    QVERIFY(wrapped);
    QCOMPARE(last, 5000); // 3 s to 12 s, then 4 s to 5 s: 10 s of ticks
    QCOMPARE(plan.repeatPass(), 2);
    QVERIFY(line(f).endsWith(QStringLiteral(" — répétition 2/2")));
    Phone::PageState page;
    addPlan(&plan, page);
    QCOMPARE(page.pass, 2);
    QCOMPARE(page.passes, 2);
    for (int i = 0; i < 75; ++i)
        f.tick();
    QCOMPARE(f.form->MediaPlayer->Position(), 12500); // on past phrase 3 this time
}

void tst_PlanPlays::repeatRefused_data()
{
    QTest::addColumn<int>("gridSeconds"); // 0: no beat file
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no grid") << 0 << 1 << 1
                             << "La répétition n'est pas possible : la musique n'a pas de "
                                "grille de temps (aucun huit-temps connu).";
    QTest::newRow("past the last phrase")
        << 16 << 4 << 5 << "La répétition n'est pas possible : la musique n'a que 4 huit-temps.";
    QTest::newRow("the last phrase, to the music's end") << 16 << 4 << 4 << QString();
}

void tst_PlanPlays::repeatRefused()
{
    QFETCH(int, gridSeconds);
    QFETCH(int, from);
    QFETCH(int, to);
    PlayFixture f(Library, Length);
    if (gridSeconds > 0)
        writeGrid("Valses/Valse.wav", gridSeconds);
    openPlan(f, "#EXTINF:30,Pliés\n../Valses/Valse.wav\n");
    PlanRun &plan = planOf(f);
    Plan::Item settings = plan.document().items[0];
    settings.repeatFrom = from;
    settings.repeatTo = to;
    settings.repeatTimes = 3;
    QTEST(plan.setSettings(0, settings), "refusal");
    QCOMPARE(plan.modified(), plan.document().items[0].repeatFrom == from);
}

// Read from the file, a repeat the music cannot play is dropped with a warning line.
void tst_PlanPlays::repeatDroppedWhenRead()
{
    PlayFixture f(Library, Length);
    writeGrid("Valses/Valse.wav", 16);
    openPlan(f,
             "#EXTINF:30,Pliés\n#VELMARO:repeat=4,5,2\n../Valses/Valse.wav\n"
             "#EXTINF:30,Tendus\n#VELMARO:repeat=1,1,0\n../Marches/Marche.wav\n");
    PlanRun &plan = planOf(f);
    QCOMPARE(plan.warnings(),
             (QStringList{"1/2 Pliés : la répétition est ignorée : la musique n'a que 4 "
                          "huit-temps.",
                          "2/2 Tendus : la répétition est ignorée : la musique n'a pas de grille "
                          "de temps (aucun huit-temps connu)."}));
    QCOMPARE(plan.document().items[0].repeatFrom, 0);
    QCOMPARE(plan.playOptions(0).repeatTimes, 0);
    QVERIFY(!plan.modified());
}

void tst_PlanPlays::repeatKey()
{
    PlayFixture f(Library, Length);
    writeGrid("Valses/Valse.wav", 30);
    f.choose("Valses/", "Valse");
    f.form->FormClick(f.form.get());
    for (int i = 0; i < 50; ++i)
        f.tick(); // 5 s: phrase 2
    QTest::keyClick(f.form.get(), Qt::Key_R);
    for (int i = 0; i < 31; ++i)
        f.tick(); // 8.1 s of music: back in phrase 2
    QVERIFY2(f.form->MediaPlayer->Position() >= 4000 && f.form->MediaPlayer->Position() < 4200,
             qPrintable(QString::number(f.form->MediaPlayer->Position())));
    QCOMPARE(planOf(f).repeatPass(), 2);
    QCOMPARE(planOf(f).repeatPasses(), 0);
    // Again: it goes on at the end of this pass.
    QTest::keyClick(f.form.get(), Qt::Key_R);
    for (int i = 0; i < 45; ++i)
        f.tick();
    QVERIFY(f.form->MediaPlayer->Position() >= 8400);
}

void tst_PlanPlays::matchedLevels_data()
{
    QTest::addColumn<QByteArray>("levels"); // the plan's header line
    QTest::addColumn<double>("lufs");
    QTest::addColumn<double>("peak");
    QTest::addColumn<QByteArray>("gain"); // the item's own
    QTest::addColumn<double>("expected");
    QTest::newRow("not matched: its own gain")
        << QByteArray() << -25.0 << -10.0 << QByteArray("-2") << -2.0;
    QTest::newRow("to -16 LUFS") << QByteArray("#VELMARO:levels=matched\n") << -25.0 << -10.0
                                 << QByteArray() << 9.0;
    QTest::newRow("with its own gain on top")
        << QByteArray("#VELMARO:levels=matched\n") << -25.0 << -20.0 << QByteArray("-2") << 7.0;
    QTest::newRow("lowered for the true peak")
        << QByteArray("#VELMARO:levels=matched,-14\n") << -20.0 << -3.0 << QByteArray() << 2.0;
    QTest::newRow("silence: no change")
        << QByteArray("#VELMARO:levels=matched\n") << -qInf() << -qInf() << QByteArray() << 0.0;
}

void tst_PlanPlays::matchedLevels()
{
    QFETCH(QByteArray, levels);
    QFETCH(double, lufs);
    QFETCH(double, peak);
    QFETCH(QByteArray, gain);
    PlayFixture f(Library, Length);
    const QByteArray wav = "Valses/Valse.wav";
    QCOMPARE(Loudness::save(wav, Loudness::Measurement{lufs, peak}, QFileInfo(wav).size()).ok(),
             true);
    openPlan(f,
             "#EXTM3U\n" + levels + "#EXTINF:30,Pliés\n"
                 + (gain.isEmpty() ? QByteArray() : "#VELMARO:gain=" + gain + "\n")
                 + "../Valses/Valse.wav\n");
    QTEST(planOf(f).playOptions(0).gainDb, "expected");
}

void tst_PlanPlays::levelsMeasuredInTheBackground()
{
    PlayFixture f(Library, Length);
    openPlan(f, "#EXTM3U\n#VELMARO:levels=matched\n../Valses/Valse.wav\n../Marches/Marche.wav\n");
    QTRY_VERIFY(QFileInfo::exists("Valses/Valse.loudness")
                && QFileInfo::exists("Marches/Marche.loudness"));
    QVERIFY(Loudness::readSaved("Marches/Marche.wav").has_value());
}

QTEST_MAIN(tst_PlanPlays)
#include "tst_planplays.moc"
