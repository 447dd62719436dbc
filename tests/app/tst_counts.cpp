// SPDX-License-Identifier: GPL-3.0-or-later
// Counts in the window: a piece's beat file found in the background, the count shown on the
// beat, the counted start heard in the play's own stream, stepping by phrase, the corrections.
#include "playfixture.h"

#include <app/counts/beatwatch.h>
#include <app/counts/countdisplay.h>
#include <app/lessonplan/planrun.h>
#include <app/variants/importer.h>
#include <app/window/listmenu.h>
#include <beats/beatfile.h>
#include <beats/beattext.h>
#include <countin/countin.h>
#include <plan/runner.h>
#include <rhythm.h>

#include <toolkit/listbox.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>

namespace {

// A teacher's beat file: a beat every half second from 0.25 s, bars of metre beats.
QByteArray teacherBeats(int beats, int metre)
{
    QByteArray text;
    for (int k = 0; k < beats; ++k)
        text += QByteArray::number(0.25 + 0.5 * k, 'f', 3) + '\t'
            + QByteArray::number(k % metre + 1) + '\n';
    return text;
}

// A beat file of beats every periodS from 0.25 s, in bars of four.
QByteArray beatsEvery(double periodS, int beats)
{
    QByteArray text;
    for (int k = 0; k < beats; ++k)
        text += QByteArray::number(0.25 + periodS * k, 'f', 3) + '\t'
            + QByteArray::number(k % 4 + 1) + '\n';
    return text;
}

// Drums at 120 a minute in bars of four, 16-bit stereo at 44.1 kHz.
void writeDrums(const QByteArray &path, int bars = 16)
{
    RhythmSpec spec;
    spec.name = QStringLiteral("drums");
    spec.bpm = 120;
    spec.bars = bars;
    QVERIFY(writeRhythm(path, spec, makeRhythm(spec)));
}

QByteArray contents(const QByteArray &path)
{
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

void writeFile(const QByteArray &path, const QByteArray &text)
{
    QFile f(QString::fromLocal8Bit(path));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(text), text.size());
}

QAction *menuEntry(TForm1 &w, const QString &text)
{
    for (QAction *a : w.VariantsMenu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

Toolkit::TLabel *label(TForm1 &w, const char *name)
{
    return w.findChild<Toolkit::TLabel *>(QString::fromLatin1(name));
}

// A mono 16-bit sample of what the virtual device played, at a frame (stereo: the left one).
int playedSample(const Audio::VirtualAudioOutput &out, qint64 frame)
{
    const int channels = out.format().channels;
    int16_t s = 0;
    std::memcpy(&s, out.played().constData() + frame * channels * 2, 2);
    return s;
}

} // namespace

class tst_Counts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;

    static void press(TForm1 &w, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(w.ListBoxVitesse, key, modifiers);
    }

    static BeatWatch &watch(TForm1 &w) { return *w.findChild<BeatWatch *>(); }

    // The count-in's voice in the user's settings: mots, clics, or none said.
    void setVoice(const QString &voice)
    {
        QDir().mkpath(m_config.path() + QStringLiteral("/Velmaro"));
        QFile conf(m_config.path() + QStringLiteral("/Velmaro/velmaro.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (!voice.isEmpty())
            conf.write("[decompte]\nvoix=" + voice.toUtf8() + "\n");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }

    // Chosen, a piece without a beat file gets one, found while the window goes on: its ticks
    // keep coming, and the file holds the drums' tempo.
    void foundInTheBackground()
    {
        PlayFixture f({"Danse/Rock.wav"}, 100);
        TForm1 &w = *f.form;
        writeDrums("Danse/Rock.wav", 96);
        w.Timer->start();
        int ticksWhileSearching = 0;
        connect(&w, &TForm1::Ticked, this, [&] {
            ticksWhileSearching += watch(w).analyser.isBusy() ? 1 : 0;
            f.output->advance(100000);
        });
        f.choose("Danse/", "Rock");
        QVERIFY(!QFileInfo::exists("Danse/Rock.beats"));
        w.FormClick(nullptr);
        QVERIFY(w.state().playing);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists("Danse/Rock.beats"), 60000);
        QVERIFY2(ticksWhileSearching >= 2, qPrintable(QString::number(ticksWhileSearching)));
        w.FormClick(nullptr);
        const Beats::BeatLookup lookup = Beats::lookUpBeats("Danse/Rock.wav");
        QCOMPARE(lookup.status, Beats::BeatLookup::Current);
        QVERIFY(lookup.ours);
        QVERIFY2(qAbs(lookup.grid.tempo() - 120) < 2.4,
                 qPrintable(QString::number(lookup.grid.tempo())));
        QCOMPARE(lookup.grid.beatsPerBar(), 4);
        // The window's grid is the one written, to the millisecond the file keeps (its word
        // comes back from the search's thread after the file).
        QTRY_COMPARE(watch(w).grid().size(), lookup.grid.size());
        for (qsizetype i = 0; i < lookup.grid.size(); ++i)
            QVERIFY(qAbs(watch(w).grid().beats()[i].time - lookup.grid.beats()[i].time) <= 0.0005);
    }

    // An imported music has its beats found at once, written beside it.
    void foundOnImport()
    {
        PlayFixture f({"Danse/Rock.wav", "Sources/"}, 100);
        TForm1 &w = *f.form;
        writeDrums("Sources/Swing.wav");
        w.Edit_repertoire->setText("Danse/");
        auto *importer = w.findChild<Importer *>();
        QVERIFY(importer);
        QSignalSpy done(importer, &Importer::done);
        importer->import({"Sources/Swing.wav"});
        QVERIFY(done.wait(60000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists("Danse/Swing.beats"), 60000);
        const Beats::BeatLookup lookup = Beats::lookUpBeats("Danse/Swing.wav");
        QCOMPARE(lookup.status, Beats::BeatLookup::Current);
        QVERIFY(qAbs(lookup.grid.tempo() - 120) < 2.4);
    }

    // A beat file the teacher made that cannot be used is left as it is, byte for byte, with one
    // line of notice; the beats are found for the run.
    void hostileFileLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("older"); // dated before the music
        QTest::addColumn<QString>("notice");
        QTest::newRow("unreadable") << QByteArray("0.5\t1\nvalse\n") << false
                                    << QStringLiteral("« Rock.beats » ignoré : ligne 2 illisible.");
        QTest::newRow("older than the music")
            << teacherBeats(16, 4) << true
            << QStringLiteral("« Rock.beats » ignoré : plus ancien que la musique.");
        QTest::newRow("times going back") << QByteArray("1.0\t1\n0.5\t2\n") << false << QString();
    }
    void hostileFileLeftAlone()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, older);
        QFETCH(QString, notice);
        PlayFixture f({"Danse/Rock.wav"}, 100);
        TForm1 &w = *f.form;
        if (older)
            writeFile("Danse/Rock.beats", text);
        writeDrums("Danse/Rock.wav");
        if (!older)
            writeFile("Danse/Rock.beats", text);
        f.choose("Danse/", "Rock");
        QTRY_VERIFY_WITH_TIMEOUT(!watch(w).grid().isEmpty(), 60000);
        QVERIFY(watch(w).analyser.waitForDone(10000));
        QCOMPARE(contents("Danse/Rock.beats"), text);
        Toolkit::TLabel *shown = label(w, "Label_Avis_Temps");
        QVERIFY(shown->isVisible());
        if (!notice.isEmpty())
            QCOMPARE(shown->text(), notice);
        QVERIFY(shown->text().startsWith(QStringLiteral("« Rock.beats » ignoré : ")));
    }

    // The count of the phrase, on the beats of a teacher's grid: a beat every half second
    // from 0.25 s; ticks move the music on, and between ticks the beat's timer turns it.
    void countShown_data()
    {
        QTest::addColumn<int>("metre");
        QTest::addColumn<QList<int>>("positions"); // ms, one tick each
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("bars of four") << 4 << QList<int>{100, 300, 800, 3800, 4300, 8300}
                                      << QStringList{"", "1", "2", "8", "1", "1"};
        QTest::newRow("bars of three: the bar of the phrase and the beat")
            << 3 << QList<int>{300, 800, 1300, 1800, 12300}
            << QStringList{"1 · 1", "1 · 2", "1 · 3", "2 · 1", "1 · 1"};
    }
    void countShown()
    {
        QFETCH(int, metre);
        QFETCH(QList<int>, positions);
        QFETCH(QStringList, shown);
        PlayFixture f({"Danse/Valse.wav"}, 20000);
        TForm1 &w = *f.form;
        writeFile("Danse/Valse.beats", teacherBeats(36, metre));
        f.choose("Danse/", "Valse");
        QVERIFY(!watch(w).grid().isEmpty());
        w.FormClick(nullptr);
        Toolkit::TLabel *count = label(w, "Label_Compte");
        QCOMPARE(count->accessibleName(), QStringLiteral("Compte"));
        int at = 0;
        for (qsizetype i = 0; i < positions.size(); ++i) {
            f.tick(positions[i] - at);
            at = positions[i];
            QCOMPARE(count->isVisible() ? count->text() : QString(), shown[i]);
            // A screen reader asked reads it; its name stays.
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(count);
            QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Compte"));
            QCOMPARE(read->textInterface()->text(0, read->textInterface()->characterCount()),
                     shown[i]);
        }
        QCOMPARE(count->accessibleName(), QStringLiteral("Compte"));
        w.FormClick(nullptr);
        QVERIFY(!count->isVisible());
    }

    // A beat that comes before the next tick is shown when it comes, by its own timer.
    void countTurnsOnTheBeat()
    {
        PlayFixture f({"Danse/Valse.wav"}, 20000);
        TForm1 &w = *f.form;
        writeFile("Danse/Valse.beats", teacherBeats(36, 4));
        f.choose("Danse/", "Valse");
        w.FormClick(nullptr);
        f.tick(700);
        Toolkit::TLabel *count = label(w, "Label_Compte");
        QCOMPARE(count->text(), QStringLiteral("1"));
        // The beat at 750 ms: 50 ms on, the virtual clock standing still at 700.
        QTRY_COMPARE_WITH_TIMEOUT(count->text(), QStringLiteral("2"), 1000);
    }

    // Ctrl+Left and Ctrl+Right by phrase (eight beats from 0.25 s: 0.25, 4.25, 8.25 …); the
    // arrows of the start point keep their 1 %.
    void phraseKeys_data()
    {
        QTest::addColumn<int>("from"); // ms
        QTest::addColumn<QString>("keys"); // r: Ctrl+Right, l: Ctrl+Left
        QTest::addColumn<int>("startMs");
        QTest::newRow("from the beginning, on") << 0 << "r" << 250;
        QTest::newRow("twice on") << 0 << "rr" << 4250;
        QTest::newRow("from a phrase start, back") << 8250 << "l" << 4250;
        QTest::newRow("from within a phrase, back to its start") << 6000 << "l" << 4250;
        QTest::newRow("near a phrase start counts as on it") << 4300 << "r" << 8250;
        QTest::newRow("before the first, back: nowhere") << 100 << "l" << 100;
        QTest::newRow("on, then back") << 0 << "rrl" << 250;
    }
    void phraseKeys()
    {
        QFETCH(int, from);
        QFETCH(QString, keys);
        QFETCH(int, startMs);
        PlayFixture f({"Danse/Valse.wav"}, 20000);
        TForm1 &w = *f.form;
        writeFile("Danse/Valse.beats", teacherBeats(36, 4));
        f.choose("Danse/", "Valse");
        if (from > 0)
            w.setStartPoint(from, 20000);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        for (QChar k : keys)
            press(w, k == QLatin1Char('r') ? Qt::Key_Right : Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(w.state().startMs, startMs);
        QCOMPARE(w.ButtonDebut->text(), QStringLiteral("%1%").arg(startMs * 100 / 20000));
    }

    // During a play the jump waits for the next beat.
    void phraseJumpOnTheBeat()
    {
        PlayFixture f({"Danse/Valse.wav"}, 20000);
        TForm1 &w = *f.form;
        writeFile("Danse/Valse.beats", teacherBeats(36, 4));
        f.choose("Danse/", "Valse");
        w.FormClick(nullptr);
        f.tick(1100);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QSignalSpy seeked(&w, &TForm1::Seeked);
        press(w, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(w.state().startMs, 4250);
        QCOMPARE(seeked.size(), 0); // the next beat, 1250 ms, is 150 ms away
        QVERIFY(seeked.wait(2000));
        QCOMPARE(w.state().positionMs, 4250);
    }

    // Ctrl+F5: the start point moved back to the downbeat a beat or less away, then the four
    // words on the beats (every half second) in the play's own stream, the music's first frame
    // 4 × 0.5 s after the stream's, its start beat a beat after the fourth word.
    void countedStart_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<int>("startMs");
        QTest::newRow("words, within a beat of a downbeat") << 1900 << "mots" << 2250;
        QTest::newRow("clicks, on a downbeat") << 4250 << "clics" << 4250;
        QTest::newRow("words, mid-bar: on the next beat") << 3300 << "" << 3750;
    }
    void countedStart()
    {
        QFETCH(int, from);
        QFETCH(QString, voice);
        QFETCH(int, startMs);
        setVoice(voice);
        PlayFixture f({"Danse/Valse.wav"}, 20000);
        TForm1 &w = *f.form;
        writeFile("Danse/Valse.beats", teacherBeats(36, 4));
        f.choose("Danse/", "Valse");
        w.setStartPoint(from, 20000);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        press(w, Qt::Key_F5, Qt::ControlModifier);
        QVERIFY(w.state().playing);
        QCOMPARE(w.state().startMs, startMs);
        // 8 kHz mono: the music comes at frame 4 × 0.5 × 8000.
        constexpr int MusicAt = 16000;
        f.tick(1000);
        QCOMPARE(w.state().positionMs, startMs); // the count-in plays
        f.tick(1500);
        QCOMPARE(w.state().positionMs, startMs + 500);
        QVERIFY(f.output->playedFrames() >= MusicAt + 4000);
        // Each beat begins after silence, with a sound on its frame.
        for (int k = 0; k < 4; ++k) {
            const int beat = k * 4000;
            if (k > 0)
                QVERIFY2(qAbs(playedSample(*f.output, beat - 1)) < 164,
                         qPrintable(QString::number(k)));
            int first = beat;
            while (first < beat + 4000 && qAbs(playedSample(*f.output, first)) < 164)
                ++first;
            QVERIFY2(first - beat <= 8,
                     qPrintable(QStringLiteral("beat %1 at +%2").arg(k).arg(first - beat)));
        }
        // The music from its start point, sample for sample (the fixture's saw of 80 frames).
        for (int i = 0; i < 4000; ++i) {
            const int64_t frame = int64_t(startMs) * 8 + i;
            const int want = int(std::lround(((frame % 80) / 80.0 - 0.5) * 32767));
            QVERIFY2(qAbs(playedSample(*f.output, MusicAt + i) - want) <= 1,
                     qPrintable(QStringLiteral("frame %1").arg(i)));
        }
    }

    // After Ctrl+F5 the count-in's counts, "5" to "8", come on its beats and the music's "1" on
    // its first beat, by the display's own timer: the device's clock stands still meanwhile, so
    // that no tick could show them. Then the counts follow the music heard.
    void countInCounts_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::newRow("words") << "mots";
        QTest::newRow("clicks") << "clics";
    }
    void countInCounts()
    {
        QFETCH(QString, voice);
        setVoice(voice);
        PlayFixture f({"Danse/Valse.wav"}, 20000);
        TForm1 &w = *f.form;
        writeFile("Danse/Valse.beats", teacherBeats(36, 4));
        f.choose("Danse/", "Valse");
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *display = w.findChild<CountDisplay *>();
        QVERIFY(display);
        QStringList shown;
        connect(display, &CountDisplay::shownChanged, this, [&](const QString &text) {
            if (!text.isEmpty())
                shown << text;
        });
        press(w, Qt::Key_F5, Qt::ControlModifier);
        QVERIFY(w.state().playing);
        QCOMPARE(shown, QStringList{"5"});
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 5, 10000);
        QCOMPARE(shown.mid(0, 5), (QStringList{"5", "6", "7", "8", "1"}));
        QCOMPARE(w.state().positionMs, 250); // the start's downbeat, held: nothing heard yet
        // The count-in's 2 s heard, then 1.6 s of music: the beat at 1.75 s, the fourth.
        f.tick(2000);
        f.tick(1600);
        QCOMPARE(display->shownText(), QStringLiteral("4"));
    }

    // A device that plays the count-in late (one slow to start, or holding much) has its counts
    // shown late too: they follow its clock at each tick, not the time since Ctrl+F5.
    void countInFollowsTheDevice()
    {
        setVoice(QStringLiteral("clics"));
        PlayFixture f({"Danse/Valse.wav"}, 20000);
        TForm1 &w = *f.form;
        writeFile("Danse/Valse.beats", teacherBeats(36, 4));
        f.choose("Danse/", "Valse");
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QStringList shown;
        connect(w.findChild<CountDisplay *>(), &CountDisplay::shownChanged, this,
                [&](const QString &text) {
                    if (!text.isEmpty())
                        shown << text;
                });
        press(w, Qt::Key_F5, Qt::ControlModifier);
        QVERIFY(w.state().playing);
        // 1.2 s of ticks while the device's clock stands still: its first beat only.
        for (int i = 0; i < 12; ++i) {
            QTest::qWait(100);
            f.tick(0);
        }
        QCOMPARE(shown, QStringList{"5"});
        // Then it plays 1.1 s at once: past the third beat (1 s), 0.4 s before the fourth.
        f.tick(1100);
        QTRY_VERIFY(shown.size() >= 3);
        QCOMPARE(shown, (QStringList{"5", "6", "7"}));
    }

    // The words of the next count-in are made in the background before Ctrl+F5: once a piece
    // with a grid is chosen, and again at a new live tempo. (Beats every 0.32 s, fast enough
    // that each tempo speaks its words at a speed of its own.)
    void wordsMadeAhead()
    {
        setVoice(QString());
        PlayFixture f({"Danse/Valse.wav"}, 20000);
        TForm1 &w = *f.form;
        writeFile("Danse/Valse.beats", beatsEvery(0.32, 50));
        // The fixture's music is 8 kHz mono.
        const CountIn::Request at100{4, 0.32, 8000, 1, CountIn::Voice::Words};
        const CountIn::Request at80{4, 0.4, 8000, 1, CountIn::Voice::Words};
        QVERIFY(!CountIn::isPrepared(at100));
        QVERIFY(!CountIn::isPrepared(at80));
        f.choose("Danse/", "Valse");
        QTRY_VERIFY_WITH_TIMEOUT(CountIn::isPrepared(at100), 10000);
        QVERIFY(!CountIn::isPrepared(at80));
        QVERIFY(w.setTempo(80));
        QTRY_VERIFY_WITH_TIMEOUT(CountIn::isPrepared(at80), 10000);
    }

    // With a plan open, Ctrl+F5 is a GO like F5: a second one within the guard's half second
    // of the last is refused.
    void countedStartGuarded()
    {
        PlayFixture f({"Danse/Valse.wav"}, 20000);
        TForm1 &w = *f.form;
        writeFile("Danse/Valse.beats", teacherBeats(36, 4));
        writeFile("Danse/cours.m3u8", "#EXTM3U\n#EXTINF:-1,Pliés\nValse.wav\n");
        QCOMPARE(f.parts.plan->open("Danse/cours.m3u8"), QString());
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_COMPARE(w.state().music, QByteArray("Valse"));
        press(w, Qt::Key_F5, Qt::NoModifier);
        QVERIFY(w.state().playing);
        press(w, Qt::Key_Escape, Qt::NoModifier); // refused: too soon after F5
        QVERIFY(w.state().playing);
        QTest::qWait(600);
        press(w, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(!w.state().playing);
        press(w, Qt::Key_F5, Qt::ControlModifier); // too soon after Escape
        QVERIFY(!w.state().playing);
        QTest::qWait(600);
        press(w, Qt::Key_F5, Qt::ControlModifier);
        QVERIFY(w.state().playing);
    }

    // A plan's item with a count-in: its GO (F5) counts in before the music, which then comes
    // from the item's start on its downbeat; an item without one plays at once.
    void planItemCountedIn_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("heldMs"); // the position a second after GO: the count-in holds it
        QTest::newRow("countin=4") << QByteArray("#VELMARO:countin=4\n") << 250;
        QTest::newRow("none: from the item's start at once") << QByteArray() << 1300;
    }
    void planItemCountedIn()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, heldMs);
        PlayFixture f({"Danse/Valse.wav"}, 20000);
        TForm1 &w = *f.form;
        writeFile("Danse/Valse.beats", teacherBeats(36, 4));
        writeFile("Danse/cours.m3u8",
                  "#EXTM3U\n#EXTINF:-1,Pliés\n#EXTVLCOPT:start-time=0.3\n" + settings
                      + "Valse.wav\n");
        QCOMPARE(f.parts.plan->open("Danse/cours.m3u8"), QString());
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_COMPARE(w.state().music, QByteArray("Valse"));
        press(w, Qt::Key_F5, Qt::NoModifier);
        QTRY_VERIFY(w.state().playing);
        f.tick(1000);
        // Counted in from the downbeat at 0.25 s, a beat or less before the item's 0.3 s.
        QCOMPARE(w.state().positionMs, heldMs);
        QCOMPARE(f.parts.plan->runner().playing(), 0);
    }

    // Without a grid nothing plays, and the notice says why.
    void countedStartRefused()
    {
        PlayFixture f({"Danse/Valse.wav"}, 2000);
        TForm1 &w = *f.form;
        writeFile("Danse/Valse.beats", "");
        f.choose("Danse/", "Valse");
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        press(w, Qt::Key_F5, Qt::ControlModifier);
        QVERIFY(!w.state().playing);
        QCOMPARE(label(w, "Label_Avis_Temps")->text(),
                 QStringLiteral("Décompte impossible : pas de pulsation trouvée."));
    }

    // The corrections in the variants' menu rewrite a beat file of ours; one the teacher made
    // stays byte for byte, and the notice says the correction holds for this run.
    void corrections_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("ours");
        QTest::addColumn<int>("startMetre");
        QTest::addColumn<int>("beats");
        QTest::addColumn<int>("metre");
        QTest::addColumn<double>("tempo");
        QTest::newRow("double") << "Tempo double" << true << 4 << 71 << 4 << 240.0;
        QTest::newRow("half") << "Tempo moitié" << true << 4 << 18 << 4 << 60.0;
        QTest::newRow("three") << "Mesure à 3 temps" << true << 4 << 36 << 3 << 120.0;
        QTest::newRow("four") << "Mesure à 4 temps" << true << 3 << 36 << 4 << 120.0;
        QTest::newRow("the teacher's file") << "Tempo double" << false << 4 << 71 << 4 << 240.0;
    }
    void corrections()
    {
        QFETCH(QString, entry);
        QFETCH(bool, ours);
        QFETCH(int, startMetre);
        QFETCH(int, beats);
        QFETCH(int, metre);
        QFETCH(double, tempo);
        PlayFixture f({"Danse/Valse.wav"}, 20000);
        TForm1 &w = *f.form;
        const Beats::Grid start = *Beats::parseBeatText(teacherBeats(36, startMetre)).grid;
        if (ours)
            QVERIFY(Beats::writeBeats("Danse/Valse.wav", start).isEmpty());
        else
            writeFile("Danse/Valse.beats", teacherBeats(36, startMetre));
        const QByteArray before = contents("Danse/Valse.beats");
        f.choose("Danse/", "Valse");
        QAction *action = menuEntry(w, entry);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(watch(w).grid().size(), beats);
        QCOMPARE(watch(w).grid().beatsPerBar(), metre);
        QVERIFY(qAbs(watch(w).grid().tempo() - tempo) < 0.5);
        const QByteArray after = contents("Danse/Valse.beats");
        if (!ours) {
            QCOMPARE(after, before);
            QVERIFY(label(w, "Label_Avis_Temps")->isVisible());
            return;
        }
        const Beats::ParsedBeats read = Beats::parseBeatText(after);
        QVERIFY(read.ours);
        QCOMPARE(read.grid->size(), beats);
        QCOMPARE(read.grid->beatsPerBar(), metre);
    }

    // Temps tapped on the beats during a play, then "Pulsation depuis les temps tapés": the
    // grid of the taps, its "1" on the first, written.
    void gridFromTaps()
    {
        PlayFixture f({"Danse/Valse.wav"}, 20000);
        TForm1 &w = *f.form;
        // Ours, found without a pulse.
        QVERIFY(Beats::writeBeats("Danse/Valse.wav", Beats::Grid()).isEmpty());
        f.choose("Danse/", "Valse");
        w.FormClick(nullptr);
        // Taps every 600 ms from 1.0 s.
        int at = 0;
        for (int tap = 1000; tap <= 4600; tap += 600) {
            f.tick(tap - at);
            at = tap;
            w.ButtonTemps->click();
        }
        w.FormClick(nullptr);
        QAction *action = menuEntry(w, QStringLiteral("Pulsation depuis les temps tapés"));
        QVERIFY(action);
        action->trigger();
        const Beats::Grid &grid = watch(w).grid();
        QVERIFY(!grid.isEmpty());
        QVERIFY2(qAbs(grid.tempo() - 100) < 0.5, qPrintable(QString::number(grid.tempo())));
        const qsizetype one = grid.beatAt(1.0001);
        QVERIFY(one >= 0);
        QVERIFY(qAbs(grid.beats()[one].time - 1.0) < 0.002);
        QCOMPARE(grid.beats()[one].inBar, 1);
        QVERIFY(Beats::parseBeatText(contents("Danse/Valse.beats")).ours);
    }
};

QTEST_MAIN(tst_Counts)
#include "tst_counts.moc"
