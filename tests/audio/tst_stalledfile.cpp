// SPDX-License-Identifier: GPL-3.0-or-later
// Music on a file system that stalls or fails, as a network share does: the tests' own FUSE file
// system (stallfs.h) between the player and its file. A stall shorter than the music read ahead
// is not heard (the sink's monitor of a private audio server, recorded: every frame of an
// indexed file in order, no gap) and the player's calls answer at once throughout; a longer one
// ends the play with its message soon after the sound ran out; a read the system refuses ends it
// with the cause in French, naming the file.
#include "audio/mediaplayer.h"
#include "audio/playloss.h"
#include "audio/shutdown.h"
#include "audio/sinkoutput.h"

#include "fixture.h"
#include "monitorrecorder.h"
#include "pulseserver.h"
#include "stallfs.h"
#include "virtualoutput.h"
#include "wavfile.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>

using Audio::MediaMode;
using Audio::TMediaPlayer;

namespace {

constexpr int Rate = 48000;
const QByteArray Sink = "velstall";

// The longest that one of the player's calls took, in ms.
struct CallTimes
{
    double longest = 0;
    void time(const std::function<void()> &call)
    {
        QElapsedTimer clock;
        clock.start();
        call();
        longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
    }
};

// The first recorded frame of the music, and the run of frames in order from it.
struct Heard
{
    qsizetype first = -1;
    qsizetype inOrder = 0; // frames from `first` on, each the one after the last
};

Heard heard(const std::vector<int64_t> &frames)
{
    Heard h;
    // Silence reads as frame 0: the first frame that its successor follows.
    for (qsizetype i = 0; i + 1 < qsizetype(frames.size()); ++i) {
        if (frames[size_t(i)] >= 0 && frames[size_t(i + 1)] == frames[size_t(i)] + 1) {
            h.first = i;
            break;
        }
    }
    if (h.first < 0)
        return h;
    const int64_t start = frames[size_t(h.first)];
    while (h.first + h.inOrder < qsizetype(frames.size())
           && frames[size_t(h.first + h.inOrder)] == start + h.inOrder)
        ++h.inOrder;
    return h;
}

} // namespace

class TestStalledFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void shortStallNotHeard();
    void longStallEndsThePlay();
    void readRefused_data();
    void readRefused();

private:
    void needsAll();

    QTemporaryDir m_folder;
    QByteArray m_source, m_mount;
    std::unique_ptr<StallFs> m_fs;
    std::unique_ptr<PulseServer> m_server;
    std::unique_ptr<MonitorRecorder> m_recorder;
};

void TestStalledFile::initTestCase()
{
    const QByteArray root = QFile::encodeName(m_folder.path());
    m_source = root + "/share";
    m_mount = root + "/mnt";
    QVERIFY(QDir().mkpath(QFile::decodeName(m_source)));
    QVERIFY(QDir().mkpath(QFile::decodeName(m_mount)));
    // 20 s: more than the 12 s read ahead plus a stall of 10 s 2 s in.
    QVERIFY(writeIndexedWav(m_source + "/valse.wav",
                            WavSpec{Rate * 20, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    QVERIFY(writeIndexedWav(m_source + "/lent.wav",
                            WavSpec{8000 * 30, 8000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    m_fs = std::make_unique<StallFs>(m_source, m_mount);
    if (!m_fs->isMounted())
        return;
    m_server = std::make_unique<PulseServer>(root + "/pulse", QByteArrayList{Sink});
    if (!m_server->isRunning())
        return;
    const auto variables = m_server->clientVariables();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        qputenv(it.key().constData(), it.value());
    m_recorder = std::make_unique<MonitorRecorder>(Sink, m_server->clientEnvironment());
    QVERIFY(m_recorder->started());
    m_recorder->run(500);
}

void TestStalledFile::cleanupTestCase()
{
    m_recorder.reset();
    Audio::shutdownAudio();
    m_server.reset();
    m_fs.reset();
}

// Whatever a failed case left: the file system answers again.
void TestStalledFile::cleanup()
{
    if (m_fs && m_fs->isMounted()) {
        m_fs->release();
        m_fs->fail(0);
    }
}

void TestStalledFile::needsAll()
{
    if (!m_fs->isMounted())
        QSKIP(qPrintable("no test file system here: " + m_fs->whyNot()));
    if (!m_server || !m_server->isRunning())
        QSKIP(qPrintable("no audio server of this test's own: "
                         + (m_server ? m_server->error() : QString())));
}

// A 10 s stall 2 s into a play: every frame is heard in order, with no gap, and neither
// Position() nor poll() ever waits for the file meanwhile.
void TestStalledFile::shortStallNotHeard()
{
    needsAll();
    TMediaPlayer player(std::make_unique<Audio::SinkAudioOutput>(Sink));
    player.setFileName(m_mount + "/valse.wav");
    player.Open();
    m_recorder->restart(300);
    CallTimes calls;
    int last = 0;
    bool forward = true;
    const auto probe = [&] {
        calls.time([&] { player.poll(); });
        int position = 0;
        calls.time([&] { position = player.Position(); });
        forward = forward && position >= last && player.Mode() == MediaMode::Playing;
        last = position;
    };
    const double playAt = m_recorder->nowMs();
    player.Play();
    m_recorder->run(2000, probe);
    m_fs->stall();
    m_recorder->run(10000, probe);
    m_fs->release();
    m_recorder->run(1500, probe);
    const double stopped = m_recorder->nowMs();
    player.Stop();
    m_recorder->run(200);

    qInfo("longest call during the play: %.2f ms; position at the stop %d ms", calls.longest, last);
    {
        const Heard h = heard(m_recorder->indices());
        qInfo("first heard: frame %lld at %.0f ms after Play; %lld in order; stopped at %.0f",
              qlonglong(h.first >= 0 ? m_recorder->indices()[size_t(h.first)] : -1),
              h.first >= 0 ? m_recorder->timeOf(h.first) - playAt : -1.0, qlonglong(h.inOrder),
              stopped - playAt);
    }
    QVERIFY2(forward, "the play stopped or its position went back");
    QVERIFY2(calls.longest < 20, qPrintable(QString::number(calls.longest)));
    const Heard h = heard(m_recorder->indices());
    QVERIFY2(h.first >= 0, "nothing heard");
    // In order from the first frame heard to the stop (the last 60 ms may be the stop's cut).
    const double heardUntil = m_recorder->timeOf(h.first + h.inOrder);
    QVERIFY2(heardUntil > stopped - 60,
             qPrintable(QStringLiteral("a gap %1 ms before the stop, at frame %2 of the music")
                            .arg(stopped - heardUntil)
                            .arg(m_recorder->indices()[size_t(h.first)] + h.inOrder)));
    // From the music's first tenth of a second on, and the whole stall through.
    QVERIFY2(m_recorder->indices()[size_t(h.first)] < Rate / 10,
             qPrintable(QString::number(m_recorder->indices()[size_t(h.first)])));
    QVERIFY2(h.inOrder > Rate * 12, qPrintable(QString::number(h.inOrder)));
}

// A stall longer than the music read ahead: the sound runs out, and within a second the play is
// lost with its message, which names the file; the player's calls never wait meanwhile, nor a
// new Play or a Close while the file still does not answer.
void TestStalledFile::longStallEndsThePlay()
{
    needsAll();
    auto player = std::make_unique<TMediaPlayer>(std::make_unique<Audio::SinkAudioOutput>(Sink));
    const QByteArray file = m_mount + "/valse.wav";
    player->setFileName(file);
    player->Open();
    m_recorder->restart(300);
    CallTimes calls;
    double lostAt = -1;
    const auto probe = [&] {
        bool lost = false;
        calls.time([&] { lost = Audio::playLost(*player); });
        if (lost && lostAt < 0)
            lostAt = m_recorder->nowMs();
        calls.time([&] { player->Position(); });
    };
    player->Play();
    m_recorder->run(2000, probe);
    m_fs->stall();
    for (int i = 0; i < 25000 / 200 && lostAt < 0; ++i)
        m_recorder->run(200, probe);
    m_recorder->run(300);
    QVERIFY2(lostAt >= 0, "the play was never lost");
    const QString text = Audio::playLostText(*player);
    player->poll();
    QCOMPARE(player->Mode(), MediaMode::Stopped);

    const Heard h = heard(m_recorder->indices());
    QVERIFY2(h.first >= 0, "nothing heard");
    const double ranOut = m_recorder->timeOf(h.first + h.inOrder);
    const int64_t lastHeard = m_recorder->indices()[size_t(h.first)] + h.inOrder;
    qInfo("sound ran out at music frame %lld; the loss told %.0f ms later; longest call %.2f ms",
          qlonglong(lastHeard), lostAt - ranOut, calls.longest);
    // 2 s played and at least 10 s read ahead.
    QVERIFY2(lastHeard > Rate * 12, qPrintable(QString::number(lastHeard)));
    QVERIFY2(lostAt - ranOut < 1000 && lostAt - ranOut > -100,
             qPrintable(QString::number(lostAt - ranOut)));
    QVERIFY2(calls.longest < 20, qPrintable(QString::number(calls.longest)));
    QCOMPARE(text,
             QStringLiteral("Lecture interrompue : le fichier « %1 » ne répond plus (le disque ou "
                            "le dossier partagé est bloqué).")
                 .arg(QFile::decodeName(file)));
    // Where the sound stopped, not at the length.
    QVERIFY2(std::abs(player->Position() - int(lastHeard * 1000 / Rate)) < 200,
             qPrintable(QString::number(player->Position())));

    // Still stalled: a new play and the close answer at once.
    CallTimes again;
    again.time([&] { player->Play(); });
    m_recorder->run(100);
    again.time([&] { player->Close(); });
    again.time([&] { player.reset(); });
    QVERIFY2(again.longest < 300, qPrintable(QString::number(again.longest)));
    m_fs->release();
}

void TestStalledFile::readRefused_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("cause");

    QTest::newRow("input/output error") << EIO << "le disque n'a pas pu être lu";
    QTest::newRow("timeout") << ETIMEDOUT << "le dossier partagé ne répond pas (délai dépassé)";
    QTest::newRow("connection reset")
        << ECONNRESET << "la connexion au dossier partagé a été perdue";
    QTest::newRow("not connected") << ENOTCONN << "la connexion au dossier partagé a été perdue";
    QTest::newRow("host down") << EHOSTDOWN
                               << "l'ordinateur qui partage le dossier est éteint ou injoignable";
    QTest::newRow("host unreachable")
        << EHOSTUNREACH << "l'ordinateur qui partage le dossier est éteint ou injoignable";
    QTest::newRow("stale handle")
        << ESTALE << "le dossier partagé a changé sur le serveur : ouvrez-le à nouveau";
}

// The share refuses the reads once the play has begun: the music read ahead plays, then the play
// ends there, before the length, as a lost play with the cause in French naming the file; never
// as the music's end.
void TestStalledFile::readRefused()
{
    QFETCH(int, error);
    QFETCH(QString, cause);
    if (!m_fs->isMounted())
        QSKIP(qPrintable("no test file system here: " + m_fs->whyNot()));
    auto output = std::make_unique<Audio::VirtualAudioOutput>();
    Audio::VirtualAudioOutput *device = output.get();
    TMediaPlayer player(std::move(output));
    const QByteArray file = m_mount + "/lent.wav";
    player.setFileName(file);
    player.Open();
    player.Play();
    device->advance(300000);
    m_fs->fail(error);
    for (int guard = 0; guard < 1000 && player.Mode() == MediaMode::Playing; ++guard)
        device->advance(100000);
    const bool lost = Audio::playLost(player);
    const QString text = Audio::playLostText(player);
    m_fs->fail(0);
    QVERIFY(lost);
    QCOMPARE(text,
             QStringLiteral("Lecture interrompue : le fichier « %1 » n'a pas pu être lu (%2).")
                 .arg(QFile::decodeName(file), cause));
    player.poll();
    QCOMPARE(player.Mode(), MediaMode::Stopped);
    // Every frame read before the refusal was played, in order, and the position is there.
    const QByteArray &played = device->played();
    const auto *s = reinterpret_cast<const int16_t *>(played.constData());
    const qsizetype frames = played.size() / 4;
    QVERIFY2(frames >= 8000 * 8 / 10 && frames < 8000 * 30, qPrintable(QString::number(frames)));
    for (qsizetype i = 0; i < frames; ++i)
        if (frameIndexOf(s[2 * i], s[2 * i + 1]) != i)
            QFAIL(qPrintable(QStringLiteral("frame %1 is not the music's").arg(i)));
    QCOMPARE(player.Position(), int(frames * 1000 / 8000));
    QCOMPARE(player.lastError(),
             QStringLiteral("le fichier « %1 » n'a pas pu être lu (%2)")
                 .arg(QFile::decodeName(file), cause));
}

QTEST_GUILESS_MAIN(TestStalledFile)
#include "tst_stalledfile.moc"
