// SPDX-License-Identifier: GPL-3.0-or-later
// A play's own options (Audio::PlayOptions) on the virtual output, whose every frame played is
// kept: the play's gain, a repeated range and its wrap, a stop time that belongs to one play.
#include "audio/mediaplayer.h"

#include "fixture.h"
#include "virtualoutput.h"
#include "wavfile.h"

#include <QTest>

#include <cmath>

using Audio::MediaMode;
using Audio::PlayOptions;
using Audio::TMediaPlayer;
using Audio::VirtualAudioOutput;

namespace {

constexpr int Rate = 48000;

struct Rig
{
    VirtualAudioOutput *output;
    std::unique_ptr<TMediaPlayer> player;
};

Rig openedRig(const QByteArray &path)
{
    auto output = std::make_unique<VirtualAudioOutput>();
    VirtualAudioOutput *raw = output.get();
    Rig rig{raw, std::make_unique<TMediaPlayer>(std::move(output))};
    rig.player->setFileName(path);
    rig.player->Open();
    return rig;
}

void playOut(Rig &rig)
{
    for (int guard = 0; rig.player->Mode() == MediaMode::Playing && guard < 100000; ++guard) {
        rig.output->advance(10000);
        rig.player->poll();
    }
}

// The frame indices played (see writeIndexedWav).
std::vector<int64_t> indicesPlayed(const VirtualAudioOutput &output)
{
    const QByteArray &played = output.played();
    const auto *s = reinterpret_cast<const int16_t *>(played.constData());
    std::vector<int64_t> out;
    for (qsizetype i = 0; i + 1 < played.size() / 2; i += 2)
        out.push_back(frameIndexOf(s[i], s[i + 1]));
    return out;
}

double sample(int64_t frame, int)
{
    return 0.6 * std::sin(double(frame) * 0.01);
}

} // namespace

class TestPlayOptions : public QObject
{
    Q_OBJECT

private slots:
    void gain_data();
    void gain();
    void repeat_data();
    void repeat();
    void repeatAtATempo();
    void repeatChangedAfterReadAhead_data();
    void repeatChangedAfterReadAhead();
    void stopBelongsToThePlay();
    void leadIn_data();
    void leadIn();
};

void TestPlayOptions::gain_data()
{
    QTest::addColumn<double>("gainDb");
    QTest::addColumn<double>("factor");

    QTest::newRow("0 dB: as it is") << 0.0 << 1.0;
    QTest::newRow("-6.02 dB: half") << -6.0206 << 0.5;
    QTest::newRow("-20 dB: a tenth") << -20.0 << 0.1;
    QTest::newRow("+10 dB, clipped") << 10.0 << 3.1623;
}

// Every sample times the gain, rounded once, 16-bit samples clipped.
void TestPlayOptions::gain()
{
    QFETCH(double, gainDb);
    QFETCH(double, factor);
    TreeFixture tree;
    QVERIFY(
        writeWav("a.wav", WavSpec{Rate / 2, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}, sample));
    Rig rig = openedRig("a.wav");
    PlayOptions options;
    options.gainDb = gainDb;
    rig.player->Play(options);
    playOut(rig);
    const QByteArray &played = rig.output->played();
    QCOMPARE(played.size(), qsizetype(Rate / 2 * 4));
    const auto *s = reinterpret_cast<const int16_t *>(played.constData());
    for (int64_t i = 0; i < Rate / 2; ++i) {
        // What the file holds, as libsndfile writes a double: × 32767, rounded.
        const long stored = std::lround(sample(i, 0) * 32767);
        const long expected = std::clamp<long>(std::lround(stored * factor), -32768, 32767);
        if (std::abs(s[2 * i] - expected) > 1)
            QFAIL(qPrintable(
                QStringLiteral("frame %1: %2, not %3").arg(i).arg(s[2 * i]).arg(expected)));
    }
}

void TestPlayOptions::repeat_data()
{
    QTest::addColumn<bool>("live"); // asked with the play, or once it plays (setRepeat)
    QTest::newRow("with the play") << false;
    QTest::newRow("while it plays") << true;
}

// [1.0 s, 1.5 s) once more: the frames of 0..1.5 s, then 1.0..1.5 s again, then on to the end;
// the wrap lands the range's first frame on the very frame where its end was, after a 10 ms
// crossfade, and the position goes back with it.
void TestPlayOptions::repeat()
{
    QFETCH(bool, live);
    TreeFixture tree;
    QVERIFY(writeIndexedWav("i.wav", WavSpec{Rate * 3, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    Rig rig = openedRig("i.wav");
    PlayOptions options;
    if (!live) {
        options.repeatFromMs = 1000;
        options.repeatToMs = 1500;
        options.repeatTimes = 1;
    }
    rig.player->Play(options);
    if (live) {
        rig.output->advance(200000);
        rig.player->setRepeat(1000, 1500, 1);
    }
    // Past the wrap, by 0.1 s: the position is back in the range.
    rig.output->advance((live ? 1400000 : 1600000));
    rig.player->poll();
    QVERIFY2(std::abs(rig.player->Position() - 1100) <= 1,
             qPrintable(QString::number(rig.player->Position())));
    playOut(rig);
    QCOMPARE(rig.player->Position(), 3000);
    const std::vector<int64_t> heard = indicesPlayed(*rig.output);
    QCOMPARE(heard.size(), size_t(Rate * 3 + Rate / 2));
    const int64_t wrap = Rate * 3 / 2, fade = Rate / 100;
    for (int64_t n = 1; n < int64_t(heard.size()); ++n) {
        const int64_t expected = n >= wrap ? n - Rate / 2 : n;
        if (n >= wrap && n < wrap + fade)
            continue; // the crossfade
        if (heard[size_t(n)] != expected)
            QFAIL(qPrintable(QStringLiteral("frame %1 played %2, not %3")
                                 .arg(n)
                                 .arg(heard[size_t(n)])
                                 .arg(expected)));
    }
}

// The repeat is on the music's side, before the stretcher: at 90 % the same music is heard,
// 1/0.9 as long, and the position still goes back at the wrap.
void TestPlayOptions::repeatAtATempo()
{
    TreeFixture tree;
    QVERIFY(
        writeWav("a.wav", WavSpec{Rate * 3, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}, sample));
    Rig rig = openedRig("a.wav");
    PlayOptions options;
    options.tempo = 90;
    options.repeatFromMs = 1000;
    options.repeatToMs = 1500;
    options.repeatTimes = 1;
    rig.player->Play(options);
    QCOMPARE(rig.player->tempo(), 90);
    // 1.8 s of sound: 1.62 s of music heard, 0.12 s past the wrap.
    rig.output->advance(1800000);
    rig.player->poll();
    QVERIFY2(std::abs(rig.player->Position() - 1120) <= 25,
             qPrintable(QString::number(rig.player->Position())));
    playOut(rig);
    QCOMPARE(rig.player->Position(), 3000);
    const double soundMs = rig.output->playedFrames() * 1000.0 / Rate;
    QVERIFY2(std::fabs(soundMs - 3500.0 / 0.9) <= 2, qPrintable(QString::number(soundMs)));
}

void TestPlayOptions::repeatChangedAfterReadAhead_data()
{
    QTest::addColumn<bool>("withThePlay"); // [1.0 s, 1.5 s) repeated for ever from the start
    QTest::addColumn<int>("times"); // then, 0.2 s in, setRepeat(1000, 1500, times)
    QTest::addColumn<int>("wraps"); // how many times the range is heard again
    QTest::newRow("asked once the whole file was read") << false << 2 << 2;
    QTest::newRow("a repeat for ever cleared") << true << 0 << 0;
    QTest::newRow("a repeat for ever made once") << true << 1 << 1;
}

// The reader decodes seconds ahead, with the repeat's wraps in it: a change asked once all that
// is decoded (here the whole 3 s file) is still heard from the frames not yet played, exactly.
void TestPlayOptions::repeatChangedAfterReadAhead()
{
    QFETCH(bool, withThePlay);
    QFETCH(int, times);
    QFETCH(int, wraps);
    TreeFixture tree;
    QVERIFY(writeIndexedWav("i.wav", WavSpec{Rate * 3, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    Rig rig = openedRig("i.wav");
    PlayOptions options;
    if (withThePlay) {
        options.repeatFromMs = 1000;
        options.repeatToMs = 1500;
        options.repeatTimes = -1;
    }
    rig.player->Play(options);
    rig.output->advance(200000);
    QTest::qWait(300); // the reader has read all there is to read ahead by now
    rig.player->setRepeat(1000, 1500, times);
    playOut(rig);
    QCOMPARE(rig.player->Position(), 3000);
    const std::vector<int64_t> heard = indicesPlayed(*rig.output);
    QCOMPARE(heard.size(), size_t(Rate * 3 + wraps * Rate / 2));
    const int64_t fade = Rate / 100;
    for (int64_t n = 1; n < int64_t(heard.size()); ++n) {
        int64_t expected = n;
        int k = 0;
        while (k < wraps && expected >= Rate * 3 / 2) {
            if (expected < Rate * 3 / 2 + fade)
                expected = -1; // a crossfade
            else
                expected -= Rate / 2;
            ++k;
        }
        if (expected >= 0 && heard[size_t(n)] != expected)
            QFAIL(qPrintable(QStringLiteral("frame %1 played %2, not %3")
                                 .arg(n)
                                 .arg(heard[size_t(n)])
                                 .arg(expected)));
    }
}

// A stop time given with a play is that play's: the sound is silent from it on, and the next
// plain Play() plays on without it.
void TestPlayOptions::stopBelongsToThePlay()
{
    TreeFixture tree;
    QVERIFY(writeWav("a.wav", WavSpec{Rate, Rate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16}, sample));
    Rig rig = openedRig("a.wav");
    PlayOptions options;
    options.stopMs = 500;
    options.fadeMs = 100;
    rig.player->Play(options);
    QCOMPARE(rig.player->stopTime(), -1);
    playOut(rig);
    const QByteArray first = rig.output->played();
    const auto *s = reinterpret_cast<const int16_t *>(first.constData());
    for (int64_t i = Rate / 2; i < Rate; ++i)
        QCOMPARE(s[i], int16_t(0));
    QVERIFY(std::abs(s[Rate * 3 / 10]) > 1000 || std::abs(s[Rate * 3 / 10 + 50]) > 1000);

    rig.player->setPosition(0);
    rig.player->Play();
    playOut(rig);
    const QByteArray second = rig.output->played();
    s = reinterpret_cast<const int16_t *>(second.constData());
    int loudest = 0;
    for (int64_t i = Rate / 2; i < Rate; ++i)
        loudest = std::max(loudest, std::abs(int(s[i])));
    QVERIFY(loudest > 15000);
}

void TestPlayOptions::leadIn_data()
{
    QTest::addColumn<int>("tempo");
    QTest::addColumn<int>("leadFrames"); // how long the lead-in is
    QTest::newRow("100 %, the lead-in over before the music") << 100 << Rate * 3 / 10;
    QTest::newRow("100 %, the lead-in into the music") << 100 << Rate / 2;
    QTest::newRow("90 %, the lead-in over before the music") << 90 << Rate * 3 / 10;
}

// A lead-in (a count-in rendered beforehand) mixed in from the stream's first frame, and the
// music's first frame exactly 0.4 s of sound later, at 100 % as at a live tempo; the position
// stays on the start until then.
void TestPlayOptions::leadIn()
{
    QFETCH(int, tempo);
    QFETCH(int, leadFrames);
    TreeFixture tree;
    QVERIFY(writeIndexedWav("i.wav", WavSpec{Rate * 2, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    Rig rig = openedRig("i.wav");
    QCOMPARE(rig.player->streamFormat().channels, 2);
    auto lead = std::make_shared<QByteArray>(leadFrames * 4, Qt::Uninitialized);
    auto *l = reinterpret_cast<int16_t *>(lead->data());
    for (int i = 0; i < leadFrames * 2; ++i)
        l[i] = 1000;
    PlayOptions options;
    options.startMs = 500;
    options.tempo = tempo;
    options.leadIn = lead;
    options.musicAfterFrames = Rate * 4 / 10;
    rig.player->Play(options);
    rig.output->advance(300000);
    rig.player->poll();
    QCOMPARE(rig.player->Position(), 500);
    playOut(rig);
    const QByteArray &played = rig.output->played();
    const auto *s = reinterpret_cast<const int16_t *>(played.constData());
    const int64_t music = Rate * 4 / 10;
    for (int64_t n = 0; n < music; ++n) {
        const int16_t expected = n < leadFrames ? 1000 : 0;
        if (s[2 * n] != expected || s[2 * n + 1] != expected)
            QFAIL(qPrintable(QStringLiteral("frame %1 before the music: %2").arg(n).arg(s[2 * n])));
    }
    if (tempo != 100) {
        // The stretched music begins on its frame: sound right there, none before.
        QVERIFY(std::abs(s[2 * (music + 2)] - (music + 2 < leadFrames ? 1000 : 0)) > 0);
        return;
    }
    for (int64_t n = music; n < music + Rate; ++n) {
        int16_t left = frameIndexSample(Rate / 2 + (n - music), 0);
        int16_t right = frameIndexSample(Rate / 2 + (n - music), 1);
        if (n < leadFrames) {
            left = int16_t(left + 1000);
            right = int16_t(right + 1000);
        }
        if (s[2 * n] != left || s[2 * n + 1] != right)
            QFAIL(qPrintable(QStringLiteral("frame %1: %2 %3, not %4 %5")
                                 .arg(n)
                                 .arg(s[2 * n])
                                 .arg(s[2 * n + 1])
                                 .arg(left)
                                 .arg(right)));
    }
}

QTEST_GUILESS_MAIN(TestPlayOptions)
#include "tst_playoptions.moc"
