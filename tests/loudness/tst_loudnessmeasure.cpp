// SPDX-License-Identifier: GPL-3.0-or-later
// A music's EBU R 128 loudness and true peak, measured from files made here with known levels,
// and the files that cannot be measured.
#include "loudness/measure.h"

#include "fixture.h"
#include "signals.h"
#include "wavfile.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <sys/stat.h>

using Loudness::Problem;

namespace {

// What the meter gives for a figure that does not exist: both for silence, the loudness alone when
// no block counts.
constexpr double NoFigure = -std::numeric_limits<double>::infinity();

using Signal = std::function<double(int64_t, int)>;

// A signal is a function of the frame number and the channel, giving a sample where 1.0 is full
// scale.
Signal silence()
{
    return [](int64_t, int) { return 0.0; };
}

// Keeps channel 0 and silences the others. The signal is captured by value because the returned
// function is called after this parameter is gone.
Signal leftOnly(Signal s)
{
    return [s](int64_t f, int c) { return c == 0 ? s(f, c) : 0.0; };
}

} // namespace

// Lets a Signal be a column of a test table and be fetched back with QFETCH. It has to stand at
// global scope and before the first addColumn<Signal>. The alias is needed too: the comma inside
// std::function<double(int64_t, int)> would split the macro's argument.
Q_DECLARE_METATYPE(Signal)

class tst_LoudnessMeasure : public QObject
{
    Q_OBJECT

private slots:
    void levels_data();
    void levels();
    void noiseFollowsItsLevel();
    void refused_data();
    void refused();
    void fileCutShort();
    void cancelled();
    void messages_data();
    void messages();
};

// The loudness column follows from the amplitude A of a 1 kHz sine: 20 log10(A) - 3.01 on one
// channel, and 3.01 more when two channels carry it. So A = 0.01 in mono gives -40 - 3.01 =
// -43.01, and A = 0.1 in stereo gives -20.0. The true peak is 20 log10(A) however many channels
// there are.
void tst_LoudnessMeasure::levels_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<Signal>("signal");
    QTest::addColumn<double>("lufs"); // -inf: none
    QTest::addColumn<double>("lufsTolerance");
    QTest::addColumn<double>("dbtp");
    QTest::addColumn<double>("dbtpTolerance");

    // One format of each kind is read, float and integers of 16 and 24 bits, to check that each is
    // scaled to the same full scale.
    const int f32 = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    const int s16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const int s24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    // BS.1770: a full-scale 1 kHz sine on one channel reads -3.01 LUFS; on two, 3.01 more.
    QTest::newRow("1 kHz full-scale sine, mono, 48 kHz")
        << 48000 << 1 << f32 << 5.0 << Signals::sine(1000, 1.0, 48000) << -3.01 << 0.05 << 0.0
        << 0.1;
    // The same figures as at 48 kHz: the weighting has to follow the file's sample rate.
    QTest::newRow("1 kHz full-scale sine, mono, 44.1 kHz")
        << 44100 << 1 << f32 << 5.0 << Signals::sine(1000, 1.0, 44100) << -3.01 << 0.05 << 0.0
        << 0.1;
    QTest::newRow("1 kHz full-scale sine, stereo, both channels")
        << 48000 << 2 << f32 << 5.0 << Signals::sine(1000, 1.0, 48000) << 0.0 << 0.05 << 0.0 << 0.1;
    // A silent channel adds no energy, so this reads like the mono file and not 3.01 lower, as an
    // average over the channels would.
    QTest::newRow("1 kHz full-scale sine, stereo, left only")
        << 48000 << 2 << f32 << 5.0 << leftOnly(Signals::sine(1000, 1.0, 48000)) << -3.01 << 0.05
        << 0.0 << 0.1;
    QTest::newRow("-20 dBFS sine, 16-bit, 44.1 kHz stereo")
        << 44100 << 2 << s16 << 5.0 << Signals::sine(1000, 0.1, 44100) << -20.0 << 0.05 << -20.0
        << 0.1;
    QTest::newRow("-40 dBFS sine, 24-bit mono")
        << 48000 << 1 << s24 << 5.0 << Signals::sine(1000, 0.01, 48000) << -43.01 << 0.05 << -40.0
        << 0.1;
    // Below the absolute gate of -70 LUFS every block is dropped.
    QTest::newRow("-75 dBFS sine, under the gate")
        << 48000 << 1 << f32 << 5.0 << Signals::sine(1000, std::pow(10, -75 / 20.0), 48000)
        << NoFigure << 0.0 << -75.0 << 0.1;
    QTest::newRow("silence") << 48000 << 2 << s16 << 5.0 << silence() << NoFigure << 0.0 << NoFigure
                             << 0.0;
    // Shorter than one 400 ms block: a peak, but no loudness.
    QTest::newRow("0.3 s of a full-scale sine")
        << 48000 << 1 << f32 << 0.3 << Signals::sine(1000, 1.0, 48000) << NoFigure << 0.0 << 0.0
        << 0.1;
    // 1 ms at full scale in 5 s at -20 dBFS (mono -23.01 LUFS): its energy is 2 % of the
    // whole, under 0.1 LU; its peak is the music's.
    QTest::newRow("a loud short transient over a quiet music")
        << 48000 << 1 << f32 << 5.0 << Signals::transient(2.5, 48000) << -23.01 << 0.15 << 0.0
        << 0.2;
}

void tst_LoudnessMeasure::levels()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, format);
    QFETCH(double, seconds);
    QFETCH(Signal, signal);
    QFETCH(double, lufs);
    QFETCH(double, lufsTolerance);
    QFETCH(double, dbtp);
    QFETCH(double, dbtpTolerance);

    TreeFixture tree;
    // Rounding gives whole frames whatever the last bits of the product are: 0.3 s at 48000 Hz is
    // 14400 frames, fewer than the 19200 of one 400 ms block.
    QVERIFY(writeWav("m.wav", WavSpec{int(std::lround(seconds * rate)), rate, channels, format},
                     signal));
    Loudness::Measurement m;
    const Loudness::Failure f = Loudness::measureFile("m.wav", m);
    QCOMPARE(int(f.problem), int(Problem::None));
    // Infinite figures need a comparison for equality: minus infinity less itself is NaN, and NaN
    // is within no tolerance. measurable() has to agree with the loudness in both branches.
    if (std::isinf(lufs)) {
        QCOMPARE(m.integratedLufs, lufs);
        QVERIFY(!m.measurable());
    } else {
        QVERIFY2(std::abs(m.integratedLufs - lufs) <= lufsTolerance,
                 qPrintable(QString::number(m.integratedLufs)));
        QVERIFY(m.measurable());
    }
    // Tested apart from the loudness because one can exist without the other: 0.3 s of sine has a
    // peak and no loudness.
    if (std::isinf(dbtp))
        QCOMPARE(m.truePeakDbtp, dbtp);
    else
        QVERIFY2(std::abs(m.truePeakDbtp - dbtp) <= dbtpTolerance,
                 qPrintable(QString::number(m.truePeakDbtp)));
}

// Pink-ish noise 9 dB quieter reads 9 LU lower; the same at another rate reads the same.
void tst_LoudnessMeasure::noiseFollowsItsLevel()
{
    TreeFixture tree;
    const double quieter = std::pow(10, -9 / 20.0);
    // The first two files differ by the amplitude factor alone, about 0.355. The third changes the
    // rate and the sample format but keeps the amplitude.
    QVERIFY(writeWav("loud.wav", WavSpec{10 * 48000, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                     Signals::pinkNoise(0.1)));
    QVERIFY(writeWav("quiet.wav", WavSpec{10 * 48000, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                     Signals::pinkNoise(0.1 * quieter)));
    QVERIFY(writeWav("cd.wav", WavSpec{10 * 44100, 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                     Signals::pinkNoise(0.1)));
    Loudness::Measurement loud, quiet, cd;
    QVERIFY(Loudness::measureFile("loud.wav", loud).ok());
    QVERIFY(Loudness::measureFile("quiet.wav", quiet).ok());
    QVERIFY(Loudness::measureFile("cd.wav", cd).ok());
    // The gate is relative to the music's own level as well as absolute, so lowering everything by
    // 9 dB keeps the same blocks and the difference comes out as 9 LU.
    QVERIFY2(
        std::abs(loud.integratedLufs - quiet.integratedLufs - 9.0) <= 0.02,
        qPrintable(QStringLiteral("%1 %2").arg(loud.integratedLufs).arg(quiet.integratedLufs)));
    // A tolerance this narrow on a single peak supposes that both calls of pinkNoise give the same
    // samples, apart from the factor.
    QVERIFY2(std::abs(loud.truePeakDbtp - quiet.truePeakDbtp - 9.0) <= 0.02,
             qPrintable(QStringLiteral("%1 %2").arg(loud.truePeakDbtp).arg(quiet.truePeakDbtp)));
    // Pink noise has as much energy in each octave: the rate changes little of it.
    QVERIFY2(std::abs(loud.integratedLufs - cd.integratedLufs) <= 0.3,
             qPrintable(QStringLiteral("%1 %2").arg(loud.integratedLufs).arg(cd.integratedLufs)));
    // About -27 dBFS RMS on two channels, raised a little by the K-weighting's treble shelf.
    QVERIFY2(loud.integratedLufs > -27 && loud.integratedLufs < -21,
             qPrintable(QString::number(loud.integratedLufs)));
}

// The problem is held as an int, so a failed comparison prints its number and the enum needs no
// registration as a column type.
void tst_LoudnessMeasure::refused_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("problem");
    QTest::newRow("no such file") << QByteArray("absent.wav") << int(Problem::Unreadable);
    QTest::newRow("empty path") << QByteArray() << int(Problem::Unreadable);
    QTest::newRow("a folder") << QByteArray("folder.wav") << int(Problem::NotRegular);
    // Opening a fifo for reading normally blocks until something opens it for writing. Nothing
    // does here, so a plain open would hang the test.
    QTest::newRow("a fifo, never waited on") << QByteArray("fifo.wav") << int(Problem::NotRegular);
    // Reading /dev/zero never reaches an end, so the kind of file has to be checked before its
    // contents are read.
    QTest::newRow("a device") << QByteArray("/dev/zero") << int(Problem::NotRegular);
    QTest::newRow("text") << QByteArray("text.wav") << int(Problem::NotAudio);
    QTest::newRow("an empty file") << QByteArray("empty.wav") << int(Problem::NotAudio);
    // Unlike the empty file above, this one has a valid header and can be opened as sound. It is
    // refused because there are no frames to measure.
    QTest::newRow("a WAV without frames") << QByteArray("noframes.wav") << int(Problem::Empty);
}

void tst_LoudnessMeasure::refused()
{
    QFETCH(QByteArray, path);
    QFETCH(int, problem);
    // In the fixture's list a name ending in a slash makes a folder, and the other names make
    // empty files. All the files are made for each row, though a row uses at most one of them.
    TreeFixture tree({"folder.wav/", "empty.wav"});
    tree.add("text.wav", "Ceci n'est pas une valse.\n");
    QCOMPARE(::mkfifo("fifo.wav", 0644), 0);
    QVERIFY(writeWav("noframes.wav", WavSpec{0, 48000, 2}, silence()));
    // Starts with figures that look real, so the last check proves that a refusal resets them to a
    // default Measurement and leaves no old level for a caller to use.
    Loudness::Measurement m{-10, -1};
    const Loudness::Failure f = Loudness::measureFile(path, m);
    QCOMPARE(int(f.problem), problem);
    // The failure carries the path as it was asked for, the empty one included.
    QCOMPARE(f.path, path);
    QCOMPARE(m, Loudness::Measurement());
}

// A file whose data ends before its header says is measured for what it holds.
void tst_LoudnessMeasure::fileCutShort()
{
    TreeFixture tree;
    QVERIFY(writeWav("m.wav", WavSpec{10 * 48000, 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                     Signals::sine(1000, 0.1, 48000)));
    // Leaves a 44-byte header and 3 s of 48000 two-byte samples, 288044 bytes, while the header
    // still announces 10 s. The sine has a constant level, so the part that is left reads -23.01
    // LUFS like the whole.
    QCOMPARE(::truncate("m.wav", 44 + 3 * 48000 * 2), 0);
    Loudness::Measurement m;
    QVERIFY(Loudness::measureFile("m.wav", m).ok());
    QVERIFY2(std::abs(m.integratedLufs - -23.01) <= 0.05,
             qPrintable(QString::number(m.integratedLufs)));
}

void tst_LoudnessMeasure::cancelled()
{
    TreeFixture tree;
    QVERIFY(writeWav("m.wav", WavSpec{48000, 48000, 1}, Signals::sine(1000, 0.1, 48000)));
    // The flag is set before the call, so the outcome does not depend on timing: even a one-second
    // file must come back as cancelled, without figures.
    const std::atomic<bool> cancel{true};
    Loudness::Measurement m;
    QCOMPARE(int(Loudness::measureFile("m.wav", m, cancel).problem), int(Problem::Cancelled));
    QCOMPARE(m, Loudness::Measurement());
}

void tst_LoudnessMeasure::messages_data()
{
    QTest::addColumn<int>("problem");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    // No problem and a cancelled measurement both give an empty message, so a cancellation leaves
    // nothing to show the user.
    QTest::newRow("none") << int(Problem::None) << 0 << QString();
    QTest::newRow("cancelled") << int(Problem::Cancelled) << 0 << QString();
    QTest::newRow("not audio")
        << int(Problem::NotAudio) << 0
        << QStringLiteral("Le niveau de « Valse é.wav » n'a pas pu être mesuré : ce n'est pas un "
                          "fichier son lisible.");
    QTest::newRow("a folder")
        << int(Problem::NotRegular) << 0
        << QStringLiteral("Le niveau de « Valse é.wav » n'a pas pu être mesuré : ce n'est pas un "
                          "fichier ordinaire.");
    // Here the path is that of the saved file and not of the music, and the sentence speaks of
    // keeping the level instead of measuring it.
    QTest::newRow("not ours")
        << int(Problem::SavedNotOurs) << 0
        << QStringLiteral("Le niveau mesuré n'a pas pu être gardé dans « Valse é.wav » : ce "
                          "fichier n'a pas été fait par ce programme et il est laissé tel quel.");
}

void tst_LoudnessMeasure::messages()
{
    QFETCH(int, problem);
    QFETCH(int, error);
    QFETCH(QString, message);
    // The two escaped bytes are é in UTF-8, and the message must show the letter. The second
    // escape ends at the dot, which is not a hexadecimal digit.
    const Loudness::Failure f =
        Loudness::Failure::of(Problem(problem), QByteArray("Valse \xc3\xa9.wav"), error);
    QCOMPARE(Loudness::frenchMessage(f), message);
}

QTEST_GUILESS_MAIN(tst_LoudnessMeasure)
#include "tst_loudnessmeasure.moc"
