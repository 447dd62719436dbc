// SPDX-License-Identifier: GPL-3.0-or-later
// TMediaPlayer on the real output, against the audio server of the test command (a null sink):
// what comes out of the sink, recorded from its monitor, and the process-level faults (no
// server, the server killed during a play, the program ending while a music plays).
// Without that server it starts one of its own; only when that fails are the playback cases
// skipped.
#include "audio/mediaplayer.h"
#include "audio/messages.h"
#include "audio/shutdown.h"
#include "audio/sinkoutput.h"

#include "fixture.h"
#include "monitorrecorder.h"
#include "pulseserver.h"
#include "wavfile.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <unistd.h>

using Audio::MediaMode;
using Audio::TMediaPlayer;

namespace {

bool run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput().trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The runs of consecutive frame indices in a recording, each as its first and last index.
QList<QPair<int64_t, int64_t>> runsOf(const QList<int64_t> &indices)
{
    QList<QPair<int64_t, int64_t>> runs;
    for (qsizetype i = 0; i < indices.size(); ++i) {
        if (indices[i] == 0)
            continue;
        if (!runs.isEmpty() && indices[i - 1] != 0 && indices[i] == runs.last().second + 1)
            runs.last().second = indices[i];
        else
            runs << qMakePair(indices[i], indices[i]);
    }
    return runs;
}

QString describe(const QList<QPair<int64_t, int64_t>> &runs)
{
    QStringList parts;
    for (const auto &r : runs)
        parts << QStringLiteral("%1..%2").arg(r.first).arg(r.second);
    return parts.join(u' ');
}

bool waitUntilDone(TMediaPlayer &player, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (player.Mode() == MediaMode::Playing && clock.elapsed() < ms)
        QTest::qWait(10);
    return player.Mode() != MediaMode::Playing;
}

// audio_probe serve: a player in a process of its own, driven one command at a time.
class Probe
{
public:
    Probe(const QByteArray &file, const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(AUDIO_PROBE), {"serve", QString::fromUtf8(file)});
    }
    ~Probe()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // The next line it prints; empty when none comes within 5 s.
    QByteArray line()
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && clock.elapsed() < 5000)
            m_process.waitForReadyRead(50);
        return m_process.readLine().trimmed();
    }
    QByteArray ask(const QByteArray &command)
    {
        m_process.write(command + '\n');
        return line();
    }
    // "state" until its answer satisfies done (position, playing, error), at most 5 s; the last
    // answer.
    QByteArray waitForState(const std::function<bool(int, bool, const QByteArray &)> &done)
    {
        QElapsedTimer clock;
        clock.start();
        QByteArray state;
        do {
            QTest::qWait(20);
            state = ask("state");
            const QList<QByteArray> words = state.split(' ');
            if (words.size() >= 3
                && done(words[1].toInt(), words[2] == "1",
                        state.mid(words[0].size() + words[1].size() + words[2].size() + 3)))
                break;
        } while (clock.elapsed() < 5000);
        return state;
    }
    // Ends it the way the program ends; its exit code, or -1 after a crash.
    int quit()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(10000) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }

private:
    QProcess m_process;
};

// pactl against the server of env; false when it failed.
bool pactl(const QProcessEnvironment &env, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start("pactl", args);
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput().trimmed();
    return true;
}

// The name of the sink that the server's only playback stream plays on; empty when there is no
// such stream.
QByteArray sinkOfTheStream(const QProcessEnvironment &env)
{
    QByteArray streams, sinks;
    if (!pactl(env, {"list", "short", "sink-inputs"}, &streams)
        || !pactl(env, {"list", "short", "sinks"}, &sinks) || streams.isEmpty()
        || streams.contains('\n'))
        return QByteArray();
    const QByteArray sinkIndex = streams.split('\t').value(1);
    for (const QByteArray &sink : sinks.split('\n')) {
        const QList<QByteArray> fields = sink.split('\t');
        if (fields.value(0) == sinkIndex)
            return fields.value(1);
    }
    return QByteArray();
}

// QSKIP must stand in the test function itself, which it leaves.
const char NoServer[] = "no audio server to play into, and none could be started";

QString probe()
{
    return QStringLiteral(AUDIO_PROBE);
}

} // namespace

class TestSinkOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void playsOwnFramesFromSeekPoint_data();
    void playsOwnFramesFromSeekPoint();
    void repeatAskedWhilePlaying_data();
    void repeatAskedWhilePlaying();
    void formatsPlayToTheirEnd_data();
    void formatsPlayToTheirEnd();
    void fadesOutToTheStopTime_data();
    void fadesOutToTheStopTime();
    void noServer();
    void serverKilledDuringPlay();
    void serverRestartedDuringPlay();
    void followsTheChosenSink();
    void exitWhilePlaying();

private:
    bool m_server = false;
    QByteArray m_sink;
    QByteArray m_module;
    std::unique_ptr<MonitorRecorder> m_recorder;
    QTemporaryDir m_ownServerFolder;
    std::unique_ptr<PulseServer> m_ownServer;
};

void TestSinkOutput::initTestCase()
{
    // The test command's server; else (a plain ctest run) one of this test's own, which Qt's
    // audio finds through the environment as long as it has not looked for a server yet.
    if (!run("pactl", {"info"})) {
        m_ownServer = std::make_unique<PulseServer>(QFile::encodeName(m_ownServerFolder.path()),
                                                    QByteArrayList{"velnull", "velrec"});
        if (m_ownServer->isRunning()) {
            const auto variables = m_ownServer->clientVariables();
            for (auto it = variables.cbegin(); it != variables.cend(); ++it)
                qputenv(it.key().constData(), it.value());
        } else {
            qWarning("no audio server of this test's own: %s", qPrintable(m_ownServer->error()));
        }
    }
    m_server = !QMediaDevices::defaultAudioOutput().isNull()
        && !QStandardPaths::findExecutable("pactl").isEmpty()
        && !QStandardPaths::findExecutable("parec").isEmpty();
    if (!m_server)
        return;
    // A sink of this test's own, so that no other test's sound mixes into the recording: the
    // test command's "velrec", or else one loaded for this run.
    const auto outputs = QMediaDevices::audioOutputs();
    if (std::any_of(outputs.begin(), outputs.end(),
                    [](const QAudioDevice &d) { return d.id() == "velrec"; })) {
        m_sink = "velrec";
    } else {
        m_sink = "velrec" + QByteArray::number(::getpid());
        if (!run("pactl",
                 {"load-module", "module-null-sink", "sink_name=" + m_sink, "rate=48000",
                  "channels=2"},
                 &m_module)) {
            m_server = false;
            return;
        }
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const auto outputs = QMediaDevices::audioOutputs();
        if (std::any_of(outputs.begin(), outputs.end(),
                        [&](const QAudioDevice &d) { return d.id() == m_sink; }))
            break;
        QVERIFY2(clock.elapsed() < 3000, "the test's own sink never showed");
        QTest::qWait(10);
    }
    // Records for the whole run: a fresh null sink's monitor takes about 2 s to deliver its
    // first sound, and a listener at 5 ms also keeps the sink from running ahead of real time.
    m_recorder = std::make_unique<MonitorRecorder>(m_sink);
    QVERIFY(m_recorder->waitForSound());
}

void TestSinkOutput::cleanupTestCase()
{
    m_recorder.reset();
    Audio::shutdownAudio();
    if (!m_module.isEmpty())
        run("pactl", {"unload-module", m_module});
    m_ownServer.reset();
}

void TestSinkOutput::playsOwnFramesFromSeekPoint_data()
{
    QTest::addColumn<QList<int>>("seeks"); // each seek, then a play of playMs
    QTest::addColumn<int>("playMs"); // -1: to the end of the music

    QTest::newRow("from the start point") << QList<int>{1234} << 400;
    QTest::newRow("jumps while playing") << QList<int>{500, 2000, 1000} << 250;
    QTest::newRow("to the end") << QList<int>{2700} << -1;
    // Each seek starts a new stream on the same sink: the twelfth must play as the first did.
    QTest::newRow("a dozen plays on one sink")
        << QList<int>{100, 300, 500, 700, 900, 1100, 1300, 1500, 1700, 1900, 2100, 2300} << 150;
}

// Recorded at the sink: from each seek point the file's own frames come out, in order, with
// nothing missing but the first milliseconds of a new stream, a seek or a Stop silences the
// stream at once, and a play to the end hears the very last frame.
void TestSinkOutput::playsOwnFramesFromSeekPoint()
{
    if (!m_server)
        QSKIP(NoServer);
    QFETCH(QList<int>, seeks);
    QFETCH(int, playMs);

    TreeFixture tree;
    const int frames = 48000 * 3;
    QVERIFY(writeIndexedWav("indexed.wav",
                            WavSpec{frames, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    m_recorder->take(); // what came before

    TMediaPlayer player(std::make_unique<Audio::SinkAudioOutput>(m_sink));
    player.setFileName("indexed.wav");
    player.Open();
    QList<int> leftAt; // the position when the next seek or the Stop came
    for (const int seek : seeks) {
        player.setPosition(seek);
        player.Play();
        QCOMPARE(player.Mode(), MediaMode::Playing);
        if (playMs < 0) {
            QVERIFY(waitUntilDone(player, 3000));
            QCOMPARE(player.Position(), player.Length());
        } else {
            QTest::qWait(playMs);
            leftAt << player.Position();
            QVERIFY(leftAt.last() > seek);
        }
    }
    player.Stop();
    QTest::qWait(150);
    QCOMPARE(player.lastError(), QString());
    const auto runs = runsOf(m_recorder->take());
    const QString heard = describe(runs);
    QVERIFY2(runs.size() == seeks.size(), qPrintable(heard));
    for (qsizetype i = 0; i < seeks.size(); ++i) {
        const int64_t from = int64_t(seeks[i]) * 48;
        QVERIFY2(runs[i].first >= from && runs[i].first <= from + 480, qPrintable(heard));
        if (playMs < 0)
            QVERIFY2(runs[i].second == frames - 1, qPrintable(heard));
        else
            QVERIFY2(runs[i].second - runs[i].first > int64_t(playMs - 100) * 48,
                     qPrintable(heard));
        // Silent at once: nothing of what the stream still held (half a second) is heard, only
        // what the sink had already mixed.
        if (playMs >= 0)
            QVERIFY2(runs[i].second <= int64_t(leftAt[i] + 50) * 48, qPrintable(heard));
    }
}

void TestSinkOutput::formatsPlayToTheirEnd_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");

    QTest::newRow("PCM u8 mono 8 kHz") << (SF_FORMAT_WAV | SF_FORMAT_PCM_U8) << 8000 << 1;
    QTest::newRow("PCM 16 six channels 44.1 kHz")
        << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 44100 << 6;
    QTest::newRow("float stereo 192 kHz") << (SF_FORMAT_WAVEX | SF_FORMAT_FLOAT) << 192000 << 2;
    QTest::newRow("GSM 6.10 mono 8 kHz") << (SF_FORMAT_WAV | SF_FORMAT_GSM610) << 8000 << 1;
}

// Short files (less than the output's buffer) in formats the sink converts: the play starts,
// ends by itself, and the position stays at the length.
void TestSinkOutput::formatsPlayToTheirEnd()
{
    if (!m_server)
        QSKIP(NoServer);
    QFETCH(int, format);
    QFETCH(int, rate);
    QFETCH(int, channels);

    TreeFixture tree;
    QVERIFY(writeWav("court.wav", WavSpec{rate / 4, rate, channels, format},
                     [](int64_t f, int c) { return 0.3 * std::sin(double(f) * 0.05 * (c + 1)); }));
    TMediaPlayer player(std::make_unique<Audio::SinkAudioOutput>(m_sink));
    player.setFileName("court.wav");
    player.Open();
    player.Play();
    QCOMPARE(player.Mode(), MediaMode::Playing);
    QVERIFY(waitUntilDone(player, 3000));
    QCOMPARE(player.Position(), player.Length());
    QTest::qWait(50);
    QCOMPARE(player.Position(), player.Length());
    QCOMPARE(player.lastError(), QString());
}

void TestSinkOutput::repeatAskedWhilePlaying_data()
{
    QTest::addColumn<int>("fromMs");
    QTest::addColumn<int>("toMs");
    QTest::addColumn<int64_t>("again"); // the range's first frame, heard again; −1: no wrap

    // The sink holds a second, so both ranges end within what it held when they were asked.
    QTest::newRow("0.4 s before its end: wraps in this pass") << 500 << 1400 << int64_t(24000);
    QTest::newRow("a range further on: what was held goes on unbroken")
        << 3500 << 3800 << int64_t(-1);
}

// A repeat asked once the position is at 1 s, the file's indexed frames heard at the sink: the
// sound the server held is taken back from what it had not played, with no frame lost or heard
// twice at the seam, and the new repeat wraps where it ends, in the pass under way.
void TestSinkOutput::repeatAskedWhilePlaying()
{
    if (!m_server)
        QSKIP(NoServer);
    QFETCH(int, fromMs);
    QFETCH(int, toMs);
    QFETCH(int64_t, again);

    TreeFixture tree;
    QVERIFY(writeIndexedWav("indexed.wav",
                            WavSpec{48000 * 5, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    m_recorder->take();
    TMediaPlayer player(std::make_unique<Audio::SinkAudioOutput>(m_sink));
    player.setFileName("indexed.wav");
    player.Open();
    player.Play();
    QElapsedTimer clock;
    clock.start();
    while (player.Position() < 1000 && clock.elapsed() < 5000)
        QTest::qWait(1);
    player.setRepeat(fromMs, toMs, 1);
    QTest::qWait(2000);
    player.Stop();
    QTest::qWait(100);
    // The wrap's crossfade reads as crumbs of frame numbers: runs of 10 ms and more only.
    auto runs = runsOf(m_recorder->take());
    runs.removeIf([](const QPair<int64_t, int64_t> &r) { return r.second - r.first < 480; });
    QVERIFY2(!runs.isEmpty() && runs[0].first < 480, qPrintable(describe(runs)));
    if (again < 0) {
        // Two seconds and more heard in one run, across the seam.
        QVERIFY2(runs.size() == 1 && runs[0].second >= 48000 * 29 / 10, qPrintable(describe(runs)));
        return;
    }
    // The range's last frame, then its first (the wrap's 10 ms crossfade aside) and on past
    // its end: one pass more.
    const int64_t last = int64_t(toMs) * 48 - 1;
    QVERIFY2(runs.size() == 2, qPrintable(describe(runs)));
    QVERIFY2(runs[0].second == last, qPrintable(describe(runs)));
    QVERIFY2(runs[1].first >= again && runs[1].first <= again + 480 + 8,
             qPrintable(describe(runs)));
    QVERIFY2(runs[1].second > last + 48000 / 2, qPrintable(describe(runs)));
}

void TestSinkOutput::fadesOutToTheStopTime_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("16-bit samples") << (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    QTest::newRow("float samples") << (SF_FORMAT_WAVEX | SF_FORMAT_FLOAT);
}

// A stop time of 2 s with a fade of 1 s, played from 0.5 s, as heard at the sink: full level up
// to 1 s, half at 1.5 s, falling all the way, and silence from 2 s on while the play goes on.
void TestSinkOutput::fadesOutToTheStopTime()
{
    if (!m_server)
        QSKIP(NoServer);
    QFETCH(int, format);

    TreeFixture tree;
    // A square wave at half of full scale, 1 kHz.
    QVERIFY(writeWav("carre.wav", WavSpec{48000 * 3, 48000, 2, format},
                     [](int64_t f, int) { return (f / 24) % 2 ? -0.5 : 0.5; }));
    m_recorder->take();
    TMediaPlayer player(std::make_unique<Audio::SinkAudioOutput>(m_sink));
    player.setFileName("carre.wav");
    player.Open();
    player.setStopTime(2000, 1000);
    player.setPosition(500);
    player.Play();
    while (player.Position() < 2600)
        QTest::qWait(20);
    QCOMPARE(player.Mode(), MediaMode::Playing);
    player.Stop();
    QTest::qWait(100);
    const QList<int16_t> heard = m_recorder->takeLeft();
    const qsizetype onset =
        std::find_if(heard.cbegin(), heard.cend(), [](int16_t s) { return std::abs(s) > 100; })
        - heard.cbegin();
    QVERIFY2(onset < heard.size(), "nothing heard");
    // The mean level over a span of the music, in ms (the first frame heard is taken for the
    // start point: the first milliseconds of a stream are missing, which moves a span by as
    // much).
    const auto level = [&](int fromMs, int toMs) {
        double sum = 0;
        const qsizetype first = onset + (fromMs - 500) * 48, last = onset + (toMs - 500) * 48;
        for (qsizetype i = first; i < last && i < heard.size(); ++i)
            sum += std::abs(heard[i]);
        return sum / double((toMs - fromMs) * 48) / 16384.0;
    };
    const QString levels = QStringLiteral("%1 %2 %3 %4 %5")
                               .arg(level(600, 1000))
                               .arg(level(1200, 1300))
                               .arg(level(1480, 1520))
                               .arg(level(1700, 1800))
                               .arg(level(2020, 2550));
    QVERIFY2(std::abs(level(600, 1000) - 1.0) < 0.03, qPrintable(levels));
    QVERIFY2(std::abs(level(1200, 1300) - 0.75) < 0.05, qPrintable(levels));
    QVERIFY2(std::abs(level(1480, 1520) - 0.5) < 0.05, qPrintable(levels));
    QVERIFY2(std::abs(level(1700, 1800) - 0.25) < 0.05, qPrintable(levels));
    QVERIFY2(level(2020, 2550) < 0.002, qPrintable(levels));
}

// With no audio server at all, Open says so.
void TestSinkOutput::noServer()
{
    TreeFixture tree;
    QVERIFY(writeWav("bon.wav", WavSpec{}, [](int64_t, int) { return 0.0; }));
    tree.add("client.conf", "autospawn = no\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", "unix:" + QString::fromUtf8(tree.root()) + "/nobody-here");
    env.insert("PULSE_CLIENTCONFIG", QString::fromUtf8(tree.root()) + "/client.conf");
    p.setProcessEnvironment(env);
    p.start(probe(), {"open", "bon.wav"});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.startsWith(QStringLiteral(
                 "ERROR Impossible d'ouvrir le fichier « bon.wav ». Aucune sortie audio")),
             qPrintable(out));
}

// The server killed under a play: the player neither crashes nor hangs, keeps the position
// where the sound stopped, and records why.
void TestSinkOutput::serverKilledDuringPlay()
{
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
        QSKIP("no pulseaudio to start a server of this test's own");
    TreeFixture tree;
    QVERIFY(writeWav("long.wav", WavSpec{48000 * 5, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                     [](int64_t f, int) { return 0.3 * std::sin(double(f) * 0.05); }));
    PulseServer server(tree.root() + "/pulse", {"doomed"});
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    const pid_t serverPid = server.pid();

    QProcess player;
    player.setProcessEnvironment(server.clientEnvironment());
    player.start(probe(), {"play", "long.wav", "1500"});
    QVERIFY(player.waitForStarted());
    QList<int> positions;
    bool killed = false;
    QElapsedTimer sounding; // since the sound started
    QElapsedTimer clock;
    clock.start();
    while (player.state() != QProcess::NotRunning && clock.elapsed() < 20000) {
        player.waitForReadyRead(100);
        while (player.canReadLine()) {
            const QByteArray line = player.readLine().trimmed();
            if (line.startsWith("POS ")) {
                positions << line.split(' ').at(1).toInt();
                if (positions.last() > 0 && !sounding.isValid())
                    sounding.start();
                if (!killed && sounding.isValid() && sounding.elapsed() > 300) {
                    ::kill(serverPid, SIGKILL);
                    killed = true;
                    positions.clear();
                }
            } else if (line.startsWith("LAST ")) {
                QVERIFY2(line.size() > 5, "the lost device was not recorded");
            }
        }
    }
    if (player.state() != QProcess::NotRunning)
        QVERIFY(player.waitForFinished(5000));
    QVERIFY(killed);
    QCOMPARE(player.exitStatus(), QProcess::NormalExit);
    QCOMPARE(player.exitCode(), 0);
    QVERIFY(positions.size() > 10);
    // Once the player noticed, the position stands still.
    const QList<int> tail = positions.mid(positions.size() / 2);
    QVERIFY2(std::all_of(tail.begin(), tail.end(), [&](int p) { return p == tail.first(); }),
             qPrintable(QString::number(tail.first())));
}

// The server stopped under a play and started again: the play stops with the program's message
// and the position where the sound stopped, and the next play, made as the window makes it
// (Close, Open, Play), is heard from the new server.
void TestSinkOutput::serverRestartedDuringPlay()
{
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
        QSKIP("no pulseaudio to start a server of this test's own");
    TreeFixture tree;
    QVERIFY(writeIndexedWav("indexed.wav",
                            WavSpec{48000 * 5, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    const QByteArray folder = tree.root() + "/pulse";
    auto server = std::make_unique<PulseServer>(folder);
    QVERIFY2(server->isRunning(), qPrintable(server->error()));
    const QProcessEnvironment env = server->clientEnvironment();

    Probe player("indexed.wav", env);
    QCOMPARE(player.line(), QByteArray("OPENED"));
    QCOMPARE(player.ask("play"), QByteArray("DONE"));
    QByteArray state =
        player.waitForState([](int position, bool, const QByteArray &) { return position > 1500; });
    const int lastHeard = state.split(' ').value(1).toInt();
    QVERIFY2(lastHeard > 1500, state.constData());

    server.reset(); // stops it and waits until it is gone
    state = player.waitForState([](int, bool playing, const QByteArray &) { return !playing; });
    QVERIFY2(state.contains(Audio::deviceGoneText().toUtf8()), state.constData());
    // Where the sound stopped: not before the last position shown while it played.
    const int stoppedAt = state.split(' ').value(1).toInt();
    QVERIFY2(stoppedAt >= lastHeard && stoppedAt < 5000, state.constData());
    QTest::qWait(200);
    QCOMPARE(player.ask("state").split(' ').value(1).toInt(), stoppedAt);

    server = std::make_unique<PulseServer>(folder);
    QVERIFY2(server->isRunning(), qPrintable(server->error()));
    MonitorRecorder recorder("velnull", server->clientEnvironment());
    QVERIFY(recorder.waitForSound());
    recorder.take();
    QCOMPARE(player.ask("close"), QByteArray("DONE"));
    QCOMPARE(player.ask("open"), QByteArray("OPENED"));
    QCOMPARE(player.ask("play"), QByteArray("DONE"));
    QTest::qWait(400);
    state = player.ask("state");
    QVERIFY2(state.startsWith("STATE ") && state.split(' ').value(2) == "1", state.constData());
    QCOMPARE(player.ask("stop"), QByteArray("DONE"));
    QTest::qWait(150);
    const auto runs = runsOf(recorder.take());
    QVERIFY2(runs.size() == 1 && runs[0].first <= 480 && runs[0].second - runs[0].first > 250 * 48,
             qPrintable(describe(runs)));
    QCOMPARE(player.quit(), 0);
}

// A play goes to the sink that PULSE_SINK names; without it, to where the desktop moved the
// program's last stream (the server remembers that, as a desktop's does with
// module-stream-restore), and a move in the middle of a play holds for the plays after it.
void TestSinkOutput::followsTheChosenSink()
{
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
        QSKIP("no pulseaudio to start a server of this test's own");
    TreeFixture tree;
    QVERIFY(writeWav("music.wav", WavSpec{48000 * 5, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                     [](int64_t f, int) { return 0.3 * std::sin(double(f) * 0.05); }));
    PulseServer server(tree.root() + "/pulse", {"first", "second"});
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    QProcessEnvironment env = server.clientEnvironment();
    QVERIFY(pactl(env, {"load-module", "module-stream-restore"}));

    env.insert("PULSE_SINK", "second");
    {
        Probe player("music.wav", env);
        QCOMPARE(player.line(), QByteArray("OPENED"));
        QCOMPARE(player.ask("play"), QByteArray("DONE"));
        QCOMPARE(sinkOfTheStream(env), QByteArray("second"));
        QCOMPARE(player.quit(), 0);
    }

    env.remove("PULSE_SINK");
    Probe player("music.wav", env);
    QCOMPARE(player.line(), QByteArray("OPENED"));
    QCOMPARE(player.ask("play"), QByteArray("DONE"));
    QCOMPARE(sinkOfTheStream(env), QByteArray("first"));
    QByteArray streams;
    QVERIFY(pactl(env, {"list", "short", "sink-inputs"}, &streams));
    QVERIFY(
        pactl(env, {"move-sink-input", QString::fromUtf8(streams.split('\t').value(0)), "second"}));
    QCOMPARE(sinkOfTheStream(env), QByteArray("second"));
    QCOMPARE(player.ask("stop"), QByteArray("DONE"));
    QCOMPARE(player.ask("play"), QByteArray("DONE"));
    QCOMPARE(sinkOfTheStream(env), QByteArray("second"));
    QCOMPARE(player.ask("close"), QByteArray("DONE"));
    QCOMPARE(player.ask("open"), QByteArray("OPENED"));
    QCOMPARE(player.ask("play"), QByteArray("DONE"));
    QCOMPARE(sinkOfTheStream(env), QByteArray("second"));
    QCOMPARE(player.quit(), 0);
}

// The program ends right after a play, the way its entry does it, without a crash, again and
// again.
void TestSinkOutput::exitWhilePlaying()
{
    if (!m_server)
        QSKIP(NoServer);
    TreeFixture tree;
    QVERIFY(writeWav("music.wav", WavSpec{48000 * 2, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                     [](int64_t f, int) { return 0.3 * std::sin(double(f) * 0.05); }));
    for (int round = 0; round < 4; ++round) {
        QProcess p;
        p.start(probe(), {"exit", "music.wav"});
        QVERIFY(p.waitForFinished(10000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 qPrintable(QString::fromUtf8(p.readAllStandardError())));
        QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray("OPENED"));
    }
}

QTEST_GUILESS_MAIN(TestSinkOutput)
#include "tst_sinkoutput.moc"
