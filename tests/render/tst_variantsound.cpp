// SPDX-License-Identifier: GPL-3.0-or-later
// Speed variants judged by their sound: length, pitch, tempo, level, stereo image, format.
#include "render/jobs.h"

#include "fixture.h"
#include "sound.h"
#include "wavfile.h"

#include <QTest>

#include <cmath>

namespace {

// Renders speed variants of synthetic sounds and measures what comes out, so the expected values
// follow from arithmetic. Each test creates a TreeFixture, writes a source whose samples come from
// sine() or click(), passes it through render() and reads the variant back as a Sound. The
// percentage is a speed: length is divided by it and tempo multiplied by it, while pitch, peak,
// channel separation and sample format are each held to limits of their own.
constexpr double Pi = 3.14159265358979323846;

// Stays false for the whole run: render() hands it to each call and no test sets it.
std::atomic<bool> never{false};

// The names are relative, so a test creates its TreeFixture before it writes or renders anything.
Render::Failure render(const QByteArray &source, const QByteArray &target, int percent)
{
    return Render::renderVariant(source, target, percent, never, {});
}

// The phase comes from the frame number, not from a running sum, so a frame can be computed on its
// own. The level is the peak amplitude.
double sine(int64_t frame, int rate, double hz, double level)
{
    return level * std::sin(2 * Pi * hz * double(frame) / rate);
}

// A click of 5 ms (a decaying 2 kHz burst) every 0.5 s: 120 beats per minute.
double click(int64_t frame, int rate)
{
    // At 44100 Hz this is 22050 frames. The remainder below restarts the time at 0 on each click,
    // so all clicks are identical.
    const int64_t period = rate / 2;
    const double t = double(frame % period) / rate;
    // The burst has decayed to exp(-3), about 5 % of its start, when it is cut at 5 ms, so the cut
    // adds little sound of its own.
    return t < 0.005 ? 0.8 * std::exp(-t * 600) * std::sin(2 * Pi * 2000 * t) : 0.0;
}

} // namespace

// Qt Test calls each _data slot first, then runs the slot of the same name once per row. A QFETCH
// must repeat the name and type given to addColumn.
class tst_VariantSound : public QObject
{
    Q_OBJECT

private slots:
    void length_data();
    void length();
    void pitch_data();
    void pitch();
    void tempo_data();
    void tempo();
    void level_data();
    void level();
    void stereoImage();
    void format_data();
    void format();
};

void tst_VariantSound::length_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("frames"); // the source's × 100 / percent
    // Two seconds at 22.05 kHz.
    QTest::newRow("slowest, 25 %") << 25 << 176400;
    QTest::newRow("70 %") << 70 << 63000;
    QTest::newRow("same tempo") << 100 << 44100;
    // 44100 × 100 / 133 is 33157.9, rounded up here.
    QTest::newRow("133 %") << 133 << 33158;
    QTest::newRow("fastest, 400 %") << 400 << 11025;
}

void tst_VariantSound::length()
{
    QFETCH(int, percent);
    QFETCH(int, frames);
    TreeFixture tree;
    WavSpec spec{44100, 22050, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16};
    QVERIFY(writeWav("Valse.wav", spec, [](int64_t i, int) { return sine(i, 22050, 330, 0.5); }));
    // The failure is kept, not just tested, so that a failed row prints its reason.
    const Render::Failure f = render("Valse.wav", "Valse_v.wav", percent);
    QVERIFY2(f.ok(), Render::englishReason(f).constData());
    const Sound out = Sound::read("Valse_v.wav");
    QVERIFY(out.ok);
    // Within one block of 1024 frames.
    QVERIFY2(std::abs(out.frames - frames) <= 1024, QByteArray::number(out.frames).constData());
}

void tst_VariantSound::pitch_data()
{
    QTest::addColumn<int>("percent");
    QTest::newRow("70 %") << 70;
    QTest::newRow("90 %") << 90;
    QTest::newRow("120 %") << 120;
}

// Changing the speed by plain resampling would fail here: at 70 % the 440 Hz tone would drop to
// 308 Hz, over 600 cents too low. The 5 cents allowed are about 1.3 Hz.
void tst_VariantSound::pitch()
{
    QFETCH(int, percent);
    TreeFixture tree;
    WavSpec spec{3 * 44100, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16};
    QVERIFY(writeWav("La.wav", spec, [](int64_t i, int) { return sine(i, 44100, 440, 0.5); }));
    QVERIFY(render("La.wav", "La_v.wav", percent).ok());
    const Sound out = Sound::read("La_v.wav");
    // The steady middle, away from the ends.
    const double seconds = double(out.frames) / out.rate;
    // The window follows the variant's real length: at 70 % three seconds become about 4.29, so
    // the tone is measured from 0.5 to 3.79 s.
    const double hz = toneFrequency(out.channel(0, 0.5, seconds - 0.5), out.rate);
    QVERIFY2(std::fabs(cents(hz, 440)) <= 5, QByteArray::number(hz, 'f', 3).constData());
}

void tst_VariantSound::tempo_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<double>("bpm");
    // The source's 120 beats × 70 / 100 gives 84, a click about every 0.71 s.
    QTest::newRow("70 %") << 70 << 84.0;
    QTest::newRow("90 %") << 90 << 108.0;
    QTest::newRow("120 %") << 120 << 144.0;
}

void tst_VariantSound::tempo()
{
    QFETCH(int, percent);
    QFETCH(double, bpm);
    TreeFixture tree;
    // Five seconds hold ten clicks, the first on frame 0.
    WavSpec spec{5 * 44100, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16};
    QVERIFY(writeWav("Clic.wav", spec, [](int64_t i, int) { return click(i, 44100); }));
    // The measure itself reads the source right.
    QVERIFY(std::fabs(clickTempo(Sound::read("Clic.wav").channel(0), 44100) - 120) <= 1.2);
    QVERIFY(render("Clic.wav", "Clic_v.wav", percent).ok());
    const Sound out = Sound::read("Clic_v.wav");
    const double measured = clickTempo(out.channel(0), out.rate);
    QVERIFY2(std::fabs(measured - bpm) <= 0.01 * bpm,
             QByteArray::number(measured, 'f', 2).constData());
}

void tst_VariantSound::level_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("highest"); // the peak allowed: 1.5 dB above the source, or just
                                         // below full scale
    const int pcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16, fl = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    QTest::newRow("half scale, slower") << 80 << 0.5 << pcm16 << 0.5 * 1.1885;
    QTest::newRow("half scale, faster") << 125 << 0.5 << pcm16 << 0.5 * 1.1885;
    // The highest allowed is one step below the largest 16-bit sample, 32767, so a variant clipped
    // at the top fails.
    QTest::newRow("at full scale, slower") << 80 << 0.99 << pcm16 << 32766.0 / 32768;
    QTest::newRow("at full scale, faster") << 125 << 0.99 << pcm16 << 32766.0 / 32768;
    // A float file can hold more than full scale: the variant is brought below it as a whole.
    QTest::newRow("float past full scale") << 100 << 1.6 << fl << 1.0;
}

void tst_VariantSound::level()
{
    QFETCH(int, percent);
    QFETCH(double, level);
    QFETCH(int, format);
    QFETCH(double, highest);
    TreeFixture tree;
    WavSpec spec{2 * 44100, 44100, 2, format};
    // Dividing the sum of three tones by 3 keeps the peak within the level, so 0.99 fits a 16-bit
    // file without clipping. Both channels get the same chord.
    QVERIFY(writeWav("Accord.wav", spec, [level](int64_t i, int) {
        return (sine(i, 44100, 220, level) + sine(i, 44100, 277.2, level)
                + sine(i, 44100, 329.6, level))
            / 3;
    }));
    // The written file is measured because the three tones need not peak together: its real peak
    // may lie below the level asked for.
    const Sound in = Sound::read("Accord.wav");
    QVERIFY(render("Accord.wav", "Accord_v.wav", percent).ok());
    const Sound out = Sound::read("Accord_v.wav");
    // The stricter limit wins. A source peak of 0.98 would allow 1.165, so the row's full-scale
    // limit applies; at half scale the measured peak decides.
    const double limit = std::min(highest, in.peak() * 1.1885);
    QVERIFY2(out.peak() <= limit,
             (QByteArray::number(out.peak()) + " > " + QByteArray::number(limit)).constData());
    // Not silent either: the scaling is of the whole, never much more than needed.
    QVERIFY(out.peak() >= std::min(1.0, in.peak()) * 0.8);
}

void tst_VariantSound::stereoImage()
{
    // A tone on the left only, another on the right only.
    TreeFixture tree;
    WavSpec spec{3 * 44100, 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16};
    // Channel 1 is written as silence, so whatever is measured on the right has leaked from the
    // left.
    QVERIFY(writeWav("Duo.wav", spec,
                     [](int64_t i, int c) { return c == 0 ? sine(i, 44100, 440, 0.5) : 0.0; }));
    QVERIFY(render("Duo.wav", "Duo_v.wav", 80).ok());
    const Sound out = Sound::read("Duo_v.wav");
    QCOMPARE(out.channels, 2);
    // At 80 % three seconds become 3.75, so this window stays clear of both ends.
    const std::vector<double> left = out.channel(0, 0.5, 3.0), right = out.channel(1, 0.5, 3.0);
    // A sine of peak 0.5 has an rms of 0.354, which leaves room for a loss of about 1.4 dB.
    QVERIFY(rms(left) > 0.3);
    // 40 dB apart at least.
    QVERIFY2(rms(right) < rms(left) / 100, QByteArray::number(rms(right)).constData());
}

void tst_VariantSound::format_data()
{
    QTest::addColumn<int>("sourceFormat");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    // WAV sources keep their sample type, u-law included. The FLAC and Ogg Vorbis rows expect a
    // 16-bit WAV.
    QTest::addColumn<int>("variantFormat");
    const int wav = SF_FORMAT_WAV;
    QTest::newRow("16-bit stereo")
        << (wav | SF_FORMAT_PCM_16) << 44100 << 2 << (wav | SF_FORMAT_PCM_16);
    QTest::newRow("24-bit mono at 48 kHz")
        << (wav | SF_FORMAT_PCM_24) << 48000 << 1 << (wav | SF_FORMAT_PCM_24);
    QTest::newRow("float") << (wav | SF_FORMAT_FLOAT) << 44100 << 2 << (wav | SF_FORMAT_FLOAT);
    QTest::newRow("8 channels") << (wav | SF_FORMAT_PCM_16) << 44100 << 8
                                << (wav | SF_FORMAT_PCM_16);
    QTest::newRow("8 kHz") << (wav | SF_FORMAT_PCM_16) << 8000 << 1 << (wav | SF_FORMAT_PCM_16);
    QTest::newRow("192 kHz") << (wav | SF_FORMAT_PCM_24) << 192000 << 2 << (wav | SF_FORMAT_PCM_24);
    QTest::newRow("u-law") << (wav | SF_FORMAT_ULAW) << 8000 << 1 << (wav | SF_FORMAT_ULAW);
    QTest::newRow("FLAC, 16-bit") << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 44100 << 2
                                  << (wav | SF_FORMAT_PCM_16);
    QTest::newRow("Ogg Vorbis") << (SF_FORMAT_OGG | SF_FORMAT_VORBIS) << 44100 << 2
                                << (wav | SF_FORMAT_PCM_16);
}

void tst_VariantSound::format()
{
    QFETCH(int, sourceFormat);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, variantFormat);
    TreeFixture tree;
    // One second, a different tone on each channel.
    WavSpec spec{rate, rate, channels, sourceFormat};
    // The extension names no format, so the source has to be recognised by its content. Eight
    // channels give tones from 300 to 650 Hz, well below half of even the 8 kHz rate.
    QVERIFY(writeWav("Source.x", spec,
                     [rate](int64_t i, int c) { return sine(i, rate, 300 + 50 * c, 0.4); }));
    QVERIFY(render("Source.x", "Source_v.wav", 80).ok());
    const Sound out = Sound::read("Source_v.wav");
    QVERIFY(out.ok);
    QCOMPARE(out.rate, rate);
    QCOMPARE(out.channels, channels);
    QCOMPARE(out.format, variantFormat);
    // At 8 kHz, 10000 frames are expected. Even 1024 fewer leave 1.12 s, so the window measured
    // below, up to 1.0 s, still fits.
    QVERIFY(std::abs(out.frames - int64_t(rate) * 100 / 80) <= 1024);
    // Each channel keeps its own tone.
    for (int c = 0; c < channels; ++c) {
        const double hz = toneFrequency(out.channel(c, 0.2, 1.0), rate);
        // The closest neighbours, 600 and 650 Hz, are about 139 cents apart, so swapped channels
        // cannot pass within 10.
        QVERIFY2(std::fabs(cents(hz, 300 + 50 * c)) <= 10,
                 (QByteArray::number(c) + ": " + QByteArray::number(hz)).constData());
    }
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_VariantSound)
#include "tst_variantsound.moc"
