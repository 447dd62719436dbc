// SPDX-License-Identifier: GPL-3.0-or-later
// The live tempo, heard: TMediaPlayer on the real output into a null sink of a private audio
// server of this test's own, its monitor recorded. The fixture is a 440 Hz tone with a click
// every half second of music, so the recording tells the tempo (the clicks' spacing), the pitch
// (the tone), a gap (silence) and the music time heard (which click, and how far past it).
#include "audio/mediaplayer.h"
#include "audio/shutdown.h"
#include "audio/sinkoutput.h"

#include "fixture.h"
#include "monitorrecorder.h"
#include "pulseserver.h"
#include "soundcheck.h"
#include "wavfile.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using Audio::MediaMode;
using Audio::TMediaPlayer;

namespace {

constexpr int Rate = 48000; // the sink's, and so the recording's
const QByteArray Sink = "veltempo";
// −60 dBFS in 16-bit samples: quieter than that is silence.
constexpr int Silence = 33;

// The music time (ms) heard at a recording frame, from the clicks around it: click k of the
// list is the music's click `firstClick + k`.
double musicMsAt(double frame, const std::vector<double> &clicks, int firstClick)
{
    for (size_t k = 0; k + 1 < clicks.size(); ++k) {
        if (frame >= clicks[k] && frame < clicks[k + 1]) {
            const double part = (frame - clicks[k]) / (clicks[k + 1] - clicks[k]);
            return (double(firstClick + int(k)) + part) * ClickSpacingSeconds * 1000.0;
        }
    }
    return -1;
}

QString listed(const std::vector<double> &values, int decimals = 1)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v, 'f', decimals);
    return parts.join(u' ');
}

std::vector<double> spacings(const std::vector<double> &clicks)
{
    std::vector<double> out;
    for (size_t k = 1; k < clicks.size(); ++k)
        out.push_back((clicks[k] - clicks[k - 1]) / Rate);
    return out;
}

double cents(double hz)
{
    return 1200.0 * std::log2(hz / ToneHz);
}

} // namespace

class TestLiveTempo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void changeWhilePlaying();
    void startsAtTheTempo_data();
    void startsAtTheTempo();
    void backToPlainIsBitExact();
    void burstOfRequests();
    void formats_data();
    void formats();

private:
    std::unique_ptr<TMediaPlayer> newPlayer(const QByteArray &file);
    // Plays until its end or ms, recording.
    void playOut(TMediaPlayer &player, int ms);

    QTemporaryDir m_folder;
    std::unique_ptr<PulseServer> m_server;
    std::unique_ptr<MonitorRecorder> m_recorder;
    std::unique_ptr<TreeFixture> m_tree;
};

void TestLiveTempo::initTestCase()
{
    m_server = std::make_unique<PulseServer>(QFile::encodeName(m_folder.path()) + "/pulse",
                                             QByteArrayList{Sink});
    if (!m_server->isRunning())
        QSKIP(qPrintable("no audio server of this test's own: " + m_server->error()));
    const auto variables = m_server->clientVariables();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        qputenv(it.key().constData(), it.value());
    m_recorder = std::make_unique<MonitorRecorder>(Sink, m_server->clientEnvironment());
    QVERIFY(m_recorder->waitForSound());
    m_tree = std::make_unique<TreeFixture>();
    QVERIFY(writeWav("clicks.wav", WavSpec{Rate * 12, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                     [](int64_t f, int) { return clickTrackSample(f, Rate); }));
}

void TestLiveTempo::cleanupTestCase()
{
    m_recorder.reset();
    Audio::shutdownAudio();
    m_tree.reset();
    m_server.reset();
}

std::unique_ptr<TMediaPlayer> TestLiveTempo::newPlayer(const QByteArray &file)
{
    auto player = std::make_unique<TMediaPlayer>(std::make_unique<Audio::SinkAudioOutput>(Sink));
    player->setFileName(file);
    player->Open();
    return player;
}

void TestLiveTempo::playOut(TMediaPlayer &player, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (player.Mode() == MediaMode::Playing && clock.elapsed() < ms) {
        m_recorder->run(10);
        player.poll();
    }
    m_recorder->run(150); // the last of it reaches the monitor
}

// 100 % to 110 % while the music plays: the clicks close up at once, the pitch stays, the
// sound never stops, and the position is the music time heard throughout.
void TestLiveTempo::changeWhilePlaying()
{
    if (!m_server->isRunning())
        QSKIP("no audio server");
    auto player = newPlayer("clicks.wav");
    player->setPosition(1000);
    m_recorder->restart();
    player->Play();
    // Position readings, each with the recording frame heard at that moment (mapped afterwards,
    // once the recording's clock is known).
    std::vector<std::pair<double, int>> readings;
    const auto read = [&] { readings.push_back({m_recorder->nowMs(), player->Position()}); };
    m_recorder->run(2120, read);
    const double asked = m_recorder->nowMs();
    QVERIFY(player->setTempo(110));
    QCOMPARE(player->tempo(), 110);
    m_recorder->run(4000, read);
    const double stopped = m_recorder->nowMs();
    player->Stop();
    m_recorder->run(100);

    const std::vector<int16_t> sound = m_recorder->until(stopped - 60);
    const std::vector<double> clicks = clickFrames(sound, Rate);
    const std::vector<double> gaps = spacings(clicks);
    const QString seen = QStringLiteral("spacings (s): ") + listed(gaps, 4);
    QVERIFY2(clicks.size() >= 10, qPrintable(seen));
    const double change = m_recorder->frameAt(asked);
    // The first click heard after the request.
    size_t after = 0;
    while (after < clicks.size() && clicks[after] < change)
        ++after;
    QVERIFY2(after >= 3 && after + 4 < clicks.size(), qPrintable(seen));
    // (The first click heard is the play's first frame, whose first milliseconds the monitor
    // may miss.)
    for (size_t k = 2; k + 1 < after; ++k)
        QVERIFY2(std::fabs(gaps[k - 1] - 0.5) <= 0.5 * 0.005, qPrintable(seen));
    // Within two clicks of the change: 0.5 s / 1.1 apart.
    for (size_t k = after + 2; k < clicks.size(); ++k)
        QVERIFY2(std::fabs(gaps[k - 1] - 0.4545) <= 0.4545 * 0.005, qPrintable(seen));

    // The tone, before and after.
    const double before = toneHz(sound, Rate, int64_t(clicks[0]), int64_t(change), clicks);
    const double later =
        toneHz(sound, Rate, int64_t(clicks[after]), int64_t(clicks.back()), clicks);
    QVERIFY2(std::fabs(cents(before)) <= 5 && std::fabs(cents(later)) <= 5,
             qPrintable(QStringLiteral("%1 Hz, then %2 Hz").arg(before).arg(later)));

    // No gap around the change.
    const int64_t quiet =
        longestQuiet(sound, int64_t(change) - Rate, int64_t(change) + Rate, Silence);
    QVERIFY2(quiet < Rate * 5 / 1000, qPrintable(QStringLiteral("silent %1 frames").arg(quiet)));

    // The position against the music heard. The first click heard is the music's at 1.0 s, or
    // the next one when the monitor missed the stream's first frames: the onset tells.
    const int64_t onset = firstSound(sound, 0, 300);
    const int firstClick = int(std::lround((1000.0 + (clicks[0] - double(onset)) * 1000.0 / Rate)
                                           / (ClickSpacingSeconds * 1000.0)));
    int compared = 0;
    double worst = 0;
    for (const auto &[t, position] : readings) {
        const double heard = musicMsAt(m_recorder->frameAt(t), clicks, firstClick);
        if (heard < 0)
            continue;
        worst = std::max(worst, std::fabs(position - heard));
        ++compared;
    }
    QVERIFY2(compared > 100, qPrintable(QString::number(compared)));
    QVERIFY2(worst <= 50, qPrintable(QStringLiteral("position %1 ms off").arg(worst)));
}

void TestLiveTempo::startsAtTheTempo_data()
{
    QTest::addColumn<int>("startMs");
    QTest::addColumn<int>("tempo");
    // Where the first click falls after the first frame heard, at that tempo.
    QTest::addColumn<double>("firstClickMs");

    QTest::newRow("just before a click, 90 %") << 1950 << 90 << 55.6;
    QTest::newRow("between clicks, 90 %") << 2250 << 90 << 277.8;
    QTest::newRow("between clicks, 125 %") << 2250 << 125 << 200.0;
}

// A play started at a tempo from a start point: the first frame heard is the start point's
// (nothing eaten by the stretcher's start), and the first click comes when that tempo puts it.
void TestLiveTempo::startsAtTheTempo()
{
    if (!m_server->isRunning())
        QSKIP("no audio server");
    QFETCH(int, startMs);
    QFETCH(int, tempo);
    QFETCH(double, firstClickMs);
    auto player = newPlayer("clicks.wav");
    // From Play() to the first sound, and what was heard, at a tempo.
    const auto play = [&](int percent) {
        player->setTempo(percent);
        player->setPosition(startMs);
        m_recorder->restart();
        const double asked = m_recorder->nowMs();
        player->Play();
        m_recorder->run(1500);
        const double stopped = m_recorder->nowMs();
        player->Stop();
        m_recorder->run(100);
        std::vector<int16_t> heard = m_recorder->until(stopped - 60);
        const int64_t onset = firstSound(heard, 0, 300);
        return std::pair{onset >= 0 ? m_recorder->timeOf(double(onset)) - asked : -1e9, heard};
    };
    const double plainDelay = play(100).first;
    const auto [delay, sound] = play(tempo);
    // The first frame comes as soon as at 100 %: the stretcher's start delay is not heard.
    QVERIFY2(std::fabs(delay - plainDelay) <= 10,
             qPrintable(QStringLiteral("first sound %1 ms after Play, %2 ms at 100 %")
                            .arg(delay)
                            .arg(plainDelay)));
    const int64_t onset = firstSound(sound, 0, 300);
    QVERIFY(onset >= 0);
    // The onset itself is a step (the monitor misses the first few frames of a stream), no
    // click of the music's.
    const std::vector<double> clicks = clickFrames(sound, Rate, onset + Rate / 200);
    QVERIFY2(clicks.size() >= 2, qPrintable(listed(clicks)));
    const double first = (clicks[0] - double(onset)) * 1000.0 / Rate;
    QVERIFY2(std::fabs(first - firstClickMs) <= 10,
             qPrintable(QStringLiteral("first click %1 ms after the first sound").arg(first)));
    const double spacing = (clicks[1] - clicks[0]) / Rate;
    const double expected = ClickSpacingSeconds * 100.0 / tempo;
    QVERIFY2(std::fabs(spacing - expected) <= expected * 0.005, qPrintable(listed(clicks)));
    // The sound begins at its full level: the stretcher's start eats none of it.
    const auto peak = [&](int64_t from, int64_t to) {
        int most = 0;
        for (int64_t n = from; n < to; ++n)
            most = std::max(most, std::abs(int(sound[size_t(n)])));
        return most;
    };
    const int early = peak(onset, onset + Rate / 100);
    const int steady = peak(int64_t(clicks[0]) + Rate / 20, int64_t(clicks[0]) + Rate / 10);
    QVERIFY2(early >= steady * 0.9,
             qPrintable(QStringLiteral("%1 against %2").arg(early).arg(steady)));
}

// From 100 % to 110 % and back while playing a file whose every frame says its index: the
// plain sound before and after is the file's, bit for bit, and the music heard after the return
// follows on from where it was, neither repeated nor skipped.
void TestLiveTempo::backToPlainIsBitExact()
{
    if (!m_server->isRunning())
        QSKIP("no audio server");
    QVERIFY(writeIndexedWav("indexed.wav",
                            WavSpec{Rate * 8, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    auto player = newPlayer("indexed.wav");
    player->setPosition(500);
    m_recorder->restart();
    // The frame indices need both channels: this test reads the raw recording again.
    QProcess raw;
    raw.setProcessEnvironment(m_server->clientEnvironment());
    raw.start("parec",
              {"-d", Sink + ".monitor", "--raw", "--format=s16le", "--rate=48000", "--channels=2",
               "--latency-msec=5"});
    QVERIFY(raw.waitForStarted());
    m_recorder->run(300);
    raw.readAll();
    player->Play();
    m_recorder->run(1000);
    player->setTempo(110);
    m_recorder->run(1000);
    player->setTempo(100);
    m_recorder->run(1500);
    const int position = player->Position();
    player->Stop();
    QByteArray data = raw.readAll();
    raw.kill();
    raw.waitForFinished();
    data += raw.readAll();

    const auto *s = reinterpret_cast<const int16_t *>(data.constData());
    QList<QPair<int64_t, int64_t>> runs; // consecutive frame indices, first and last
    int64_t previous = -2;
    for (qsizetype i = 0; i + 1 < data.size() / 2; i += 2) {
        const int64_t index = frameIndexOf(s[i], s[i + 1]);
        if (index > 0 && index == previous + 1)
            runs.last().second = index;
        else if (index > 0)
            runs << qMakePair(index, index);
        previous = index;
    }
    // Runs of at least 50 ms: the plain sound.
    QList<QPair<int64_t, int64_t>> plain;
    for (const auto &r : runs)
        if (r.second - r.first >= Rate / 20)
            plain << r;
    QStringList shown;
    for (const auto &r : plain)
        shown << QStringLiteral("%1..%2").arg(r.first).arg(r.second);
    QVERIFY2(plain.size() == 2, qPrintable(shown.join(u' ')));
    // Before: from the start point, for about a second (the change is heard ~0.1 s late).
    QVERIFY2(plain[0].first <= Rate / 2 + Rate / 200, qPrintable(shown.join(u' ')));
    QVERIFY2(plain[0].second - plain[0].first >= Rate, qPrintable(shown.join(u' ')));
    // After: about a second at 110 % later in the music than where the plain sound stopped:
    // 1.1 s of music, give or take the crossfades.
    const double skipped = double(plain[1].first - plain[0].second) / Rate;
    QVERIFY2(skipped > 1.0 && skipped < 1.2, qPrintable(shown.join(u' ')));
    QVERIFY2(plain[1].second - plain[1].first >= Rate, qPrintable(shown.join(u' ')));
    // The position stayed the music's: within a few ms of the last frame heard.
    QVERIFY2(std::abs(position - plain[1].second * 1000 / Rate) <= 150,
             qPrintable(QStringLiteral("%1 against %2").arg(position).arg(plain[1].second)));
}

// A hundred requests within a second, across 100 % and back: the sound never stops, the
// position never goes back, and the last request is the tempo heard.
void TestLiveTempo::burstOfRequests()
{
    if (!m_server->isRunning())
        QSKIP("no audio server");
    auto player = newPlayer("clicks.wav");
    m_recorder->restart();
    player->Play();
    m_recorder->run(500);
    int previous = 0;
    bool backwards = false;
    const auto watch = [&] {
        const int p = player->Position();
        backwards = backwards || p < previous;
        previous = p;
    };
    const int tempi[] = {99, 100, 101, 125, 75, 100, 96, 104, 100, 112};
    for (int i = 0; i < 100; ++i) {
        player->setTempo(tempi[i % 10]);
        m_recorder->run(10, watch);
    }
    QVERIFY(player->setTempo(108));
    m_recorder->run(3000, watch);
    const double stopped = m_recorder->nowMs();
    player->Stop();
    m_recorder->run(100);
    QVERIFY(!backwards);

    const std::vector<int16_t> sound = m_recorder->until(stopped - 60);
    const int64_t start = firstSound(sound, 0, 300);
    const int64_t quiet = longestQuiet(sound, start, int64_t(sound.size()), Silence);
    QVERIFY2(quiet < Rate * 5 / 1000, qPrintable(QStringLiteral("silent %1 frames").arg(quiet)));
    const std::vector<double> clicks = clickFrames(sound, Rate);
    const std::vector<double> gaps = spacings(clicks);
    QVERIFY2(gaps.size() >= 6, qPrintable(listed(gaps, 4)));
    // The last clicks, after the burst: at 108 %.
    for (size_t k = gaps.size() - 4; k < gaps.size(); ++k)
        QVERIFY2(std::fabs(gaps[k] - 0.5 / 1.08) <= 0.5 / 1.08 * 0.005,
                 qPrintable(listed(gaps, 4)));
    const double hz =
        toneHz(sound, Rate, int64_t(clicks[clicks.size() - 5]), int64_t(clicks.back()), clicks);
    QVERIFY2(std::fabs(cents(hz)) <= 5, qPrintable(QString::number(hz)));
}

void TestLiveTempo::formats_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("format");

    for (int rate : {8000, 44100, 48000, 192000}) {
        for (int channels : {1, 2}) {
            for (const auto &[name, format] :
                 {std::pair{"16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                  std::pair{"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT}}) {
                QTest::addRow("%d Hz, %s, %s", rate, channels == 1 ? "mono" : "stereo", name)
                    << rate << channels << format;
            }
        }
    }
}

// Every format the player takes plays at 105 %: to its end, in 100/105 of its length, at the
// tone's pitch, with nothing recorded as an error.
void TestLiveTempo::formats()
{
    if (!m_server->isRunning())
        QSKIP("no audio server");
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, format);
    const int frames = rate * 6 / 10;
    QVERIFY(writeWav("tone.wav", WavSpec{frames, rate, channels, format}, [rate](int64_t f, int) {
        return 0.25 * std::sin(2 * M_PI * ToneHz * double(f) / rate);
    }));
    auto player = newPlayer("tone.wav");
    QVERIFY(player->setTempo(105));
    m_recorder->restart();
    player->Play();
    playOut(*player, 3000);
    QCOMPARE(player->Mode(), MediaMode::Stopped);
    QCOMPARE(player->Position(), player->Length());
    QCOMPARE(player->lastError(), QString());

    const std::vector<int16_t> &sound = m_recorder->left();
    const int64_t onset = firstSound(sound, 0, 300);
    QVERIFY(onset >= 0);
    int64_t end = int64_t(sound.size()) - 1;
    while (end > onset && std::abs(int(sound[size_t(end)])) < 300)
        --end;
    const double heardMs = double(end - onset) * 1000.0 / Rate;
    QVERIFY2(std::fabs(heardMs - 600.0 * 100 / 105) <= 15,
             qPrintable(QStringLiteral("heard for %1 ms").arg(heardMs)));
    const double hz = toneHz(sound, Rate, onset + Rate / 50, end - Rate / 50, {});
    QVERIFY2(std::fabs(cents(hz)) <= 5, qPrintable(QString::number(hz)));
    const int64_t quiet = longestQuiet(sound, onset, end, Silence);
    QVERIFY2(quiet < Rate * 5 / 1000, qPrintable(QStringLiteral("silent %1 frames").arg(quiet)));
}

QTEST_GUILESS_MAIN(TestLiveTempo)
#include "tst_livetempo.moc"
