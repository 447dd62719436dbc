// SPDX-License-Identifier: GPL-3.0-or-later
// The beats found in music of known beat: tempo, beats and downbeats against the truth, per
// fixture; music without a beat, and files that are no music, found to have none.
#include "beats/tracker.h"

#include "rhythm.h"
#include "wavfile.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <sys/stat.h>

// The slots share one temporary folder and write their sound files into it. The accuracy rows
// reuse a single file name, each overwriting the music of the row before.
class tst_Tracker : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, ahead of all the others.
    void initTestCase();
    void accuracy_data();
    void accuracy();
    void noPulse_data();
    void noPulse();
    void unreadable_data();
    void unreadable();
    void cancelled();

private:
    // Paths are kept as the file system's own bytes, which is the form that analyseMusic, mkdir
    // and mkfifo are given here; a QString has to go through encodeName first.
    QByteArray path(const char *name) const { return QFile::encodeName(m_dir.path()) + '/' + name; }

    // The folder and what is in it are removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

void tst_Tracker::initTestCase()
{
    // When initTestCase fails, Qt Test runs none of the tests, so none of them has to check the
    // folder again.
    QVERIFY(m_dir.isValid());
}

// Bars of 3, 4 and 6/8 at 60–180 beats a minute, steady and with a rubato of ±3 %, and a
// piano-like waltz. A 6/8 is counted in two (dotted quarters) at a lively tempo, in six (its
// eighths) when slow.
void tst_Tracker::accuracy_data()
{
    // The columns up to inSix describe the music to make; metre is the number of beats per bar
    // that the analysis should find in it. The voice travels as an int and is cast back to its
    // enum in accuracy().
    QTest::addColumn<int>("voice");
    QTest::addColumn<double>("bpm");
    QTest::addColumn<int>("beatsPerBar");
    QTest::addColumn<int>("subdivisions");
    QTest::addColumn<int>("bars");
    QTest::addColumn<double>("rubato");
    QTest::addColumn<bool>("inSix");
    QTest::addColumn<int>("metre");

    const int drums = RhythmSpec::Drums, piano = RhythmSpec::PianoWaltz;
    // Twelve bars of four at 60 last 48 s; the sixteen at 180 below last about 21 s.
    QTest::newRow("drums 4/4 at 60") << drums << 60.0 << 4 << 1 << 12 << 0.0 << false << 4;
    QTest::newRow("drums 4/4 at 90") << drums << 90.0 << 4 << 1 << 12 << 0.0 << false << 4;
    QTest::newRow("drums 4/4 at 120") << drums << 120.0 << 4 << 1 << 12 << 0.0 << false << 4;
    QTest::newRow("drums 4/4 at 150") << drums << 150.0 << 4 << 1 << 16 << 0.0 << false << 4;
    QTest::newRow("drums 4/4 at 180") << drums << 180.0 << 4 << 1 << 16 << 0.0 << false << 4;
    QTest::newRow("drums 3/4 at 60") << drums << 60.0 << 3 << 1 << 12 << 0.0 << false << 3;
    QTest::newRow("drums 3/4 at 90") << drums << 90.0 << 3 << 1 << 12 << 0.0 << false << 3;
    QTest::newRow("drums 3/4 at 150") << drums << 150.0 << 3 << 1 << 16 << 0.0 << false << 3;
    QTest::newRow("drums 3/4 at 180") << drums << 180.0 << 3 << 1 << 16 << 0.0 << false << 3;
    // Two beats a bar, each split in three. With inSix false the true beats are the two dotted
    // quarters, so the metre to find is 2.
    QTest::newRow("drums 6/8 at 80, in two") << drums << 80.0 << 2 << 3 << 16 << 0.0 << false << 2;
    QTest::newRow("drums 6/8 at 110, in two")
        << drums << 110.0 << 2 << 3 << 16 << 0.0 << false << 2;
    // With inSix true the eighths are the beats: 2 × 3 = 6 to a bar, at 60 × 3 = 180 a minute. The
    // tempo and the beats are then judged against those.
    QTest::newRow("drums 6/8 at 60, in six") << drums << 60.0 << 2 << 3 << 12 << 0.0 << true << 6;
    QTest::newRow("drums 4/4 at 100, rubato")
        << drums << 100.0 << 4 << 1 << 16 << 0.03 << false << 4;
    QTest::newRow("drums 4/4 at 160, rubato")
        << drums << 160.0 << 4 << 1 << 16 << 0.03 << false << 4;
    QTest::newRow("drums 3/4 at 120, rubato")
        << drums << 120.0 << 3 << 1 << 16 << 0.03 << false << 3;
    QTest::newRow("drums 6/8 at 90, in two, rubato")
        << drums << 90.0 << 2 << 3 << 16 << 0.03 << false << 2;
    QTest::newRow("piano waltz at 100") << piano << 100.0 << 3 << 1 << 16 << 0.0 << false << 3;
    QTest::newRow("piano waltz at 140") << piano << 140.0 << 3 << 1 << 16 << 0.0 << false << 3;
    QTest::newRow("piano waltz at 170") << piano << 170.0 << 3 << 1 << 24 << 0.0 << false << 3;
    QTest::newRow("piano waltz at 120, rubato")
        << piano << 120.0 << 3 << 1 << 16 << 0.03 << false << 3;
    QTest::newRow("piano waltz at 160, rubato")
        << piano << 160.0 << 3 << 1 << 24 << 0.03 << false << 3;
}

void tst_Tracker::accuracy()
{
    QFETCH(int, voice);
    QFETCH(double, bpm);
    QFETCH(int, beatsPerBar);
    QFETCH(int, subdivisions);
    QFETCH(int, bars);
    QFETCH(double, rubato);
    QFETCH(bool, inSix);
    QFETCH(int, metre);

    RhythmSpec spec;
    spec.voice = RhythmSpec::Voice(voice);
    spec.bpm = bpm;
    spec.beatsPerBar = beatsPerBar;
    spec.subdivisions = subdivisions;
    spec.bars = bars;
    spec.rubato = rubato;
    // Decides which beats makeRhythm lists as the truth: the main beats, or their subdivisions
    // when the music is counted in six.
    spec.countSubdivisions = inSix;
    const Rhythm rhythm = makeRhythm(spec);
    const QByteArray wav = path("music.wav");
    QVERIFY(writeRhythm(wav, spec, rhythm));

    const Beats::Analysis a = Beats::analyseMusic(wav);
    // QCOMPARE leaves the function when it fails, so the figures below are worked out just for
    // music in which a beat was found.
    QCOMPARE(a.outcome, Beats::Analysis::Found);

    // Downbeats are kept apart from the beats: a grid may have every beat in place and still begin
    // its bars on the wrong one.
    std::vector<double> truth, found, trueDownbeats, foundDownbeats;
    for (const RhythmBeat &b : rhythm.beats) {
        truth.push_back(b.time);
        if (b.inBar == 1)
            trueDownbeats.push_back(b.time);
    }
    for (const Beats::Beat &b : a.grid.beats()) {
        found.push_back(b.time);
        if (b.inBar == 1)
            foundDownbeats.push_back(b.time);
    }
    // The true tempo is the fixture's mean over its beats (with a rubato, the sway's mean).
    const double trueTempo = 60.0 * double(truth.size() - 1) / (truth.back() - truth.front());
    // A signed share of the true tempo: 123 found against 120 gives 123 / 120 - 1 = +0.025, which
    // is beyond the 2 % allowed. Half or double the tempo gives -0.5 or +1.
    const double tempoError = a.grid.tempo() / trueTempo - 1;
    const double f = beatFMeasure(truth, found);
    // A bar is right when a downbeat was found within 70 ms of its first beat; found downbeats
    // that start no bar count against it as well.
    int right = 0;
    for (const double t : trueDownbeats)
        for (const double d : foundDownbeats)
            if (std::abs(d - t) <= 0.070) {
                // The break counts a bar once, even when two found downbeats lie within 70 ms of
                // it; otherwise the share could rise above 1.
                ++right;
                break;
            }
    // Dividing by the larger count punishes both kinds of error. With 16 bars, 15 of them right
    // and 20 downbeats found, the result is 15 / 20 = 0.75, not 15 / 16.
    const double downbeats =
        double(right) / double(std::max(trueDownbeats.size(), foundDownbeats.size()));
    // Printed before the limits are checked, so a row that fails still shows all of its figures
    // and not just the first one out of range.
    qDebug("%-34s tempo %6.2f (true %6.2f, %+5.2f %%)  F %.3f  downbeats %5.1f %% of %zu bars  "
           "metre %d",
           QTest::currentDataTag(), a.grid.tempo(), trueTempo, 100 * tempoError, f, 100 * downbeats,
           trueDownbeats.size(), a.grid.beatsPerBar());

    // The sign is dropped here: too fast and too slow are judged alike.
    QVERIFY2(std::abs(tempoError) <= 0.02, "tempo within 2 %");
    QVERIFY2(f >= 0.95, "beat F-measure at ±70 ms at least 0.95");
    QVERIFY2(downbeats >= 0.90, "downbeats right on at least 90 % of bars");
    QCOMPARE(a.grid.beatsPerBar(), metre);
}

void tst_Tracker::noPulse_data()
{
    QTest::addColumn<QByteArray>("name");
    // Picks the sound that noPulse() makes for the row. Kind 5 has no branch there, so its sound
    // stays empty and a WAV file without samples is written.
    QTest::addColumn<int>("kind");
    QTest::newRow("speech-like noise") << QByteArray("speech.wav") << 0;
    QTest::newRow("a drone") << QByteArray("drone.wav") << 1;
    QTest::newRow("silence") << QByteArray("silence.wav") << 2;
    QTest::newRow("0.3 s of drums") << QByteArray("short.wav") << 3;
    QTest::newRow("speech over a drone") << QByteArray("both.wav") << 4;
    QTest::newRow("an empty WAV file") << QByteArray("empty.wav") << 5;
}

void tst_Tracker::noPulse()
{
    QFETCH(QByteArray, name);
    QFETCH(int, kind);
    const int rate = 44100;
    std::vector<float> sound;
    if (kind == 0)
        sound = speechLikeNoise(20, rate);
    else if (kind == 1)
        sound = drone(20, rate);
    else if (kind == 2)
        sound.assign(10 * rate, 0.0f);
    else if (kind == 3) {
        RhythmSpec spec;
        // Real rhythm, but 0.3 s at 44100 Hz is just 13230 samples, less than the time from one
        // beat to the next at any ordinary tempo.
        spec.bars = 2;
        sound = makeRhythm(spec).samples;
        sound.resize(size_t(0.3 * rate));
    } else if (kind == 4) {
        sound = speechLikeNoise(20, rate);
        const std::vector<float> held = drone(20, rate);
        // Both sounds are asked for at the same length and rate, which the shared index relies on.
        // Halving the sum keeps the mix within the range of the two.
        for (size_t i = 0; i < sound.size(); ++i)
            sound[i] = (sound[i] + held[i]) / 2;
    }
    const QByteArray wav = path(name);
    QVERIFY(writeMono(wav, sound, rate));

    const Beats::Analysis a = Beats::analyseMusic(wav);
    // These files can be read, so the outcome has to be NoPulse and not Unreadable, the file
    // without samples included.
    QCOMPARE(a.outcome, Beats::Analysis::NoPulse);
    QCOMPARE(a.reason, QStringLiteral("pas de pulsation trouvée"));
    QVERIFY(a.grid.isEmpty());
    // The length is reported even when there is no grid. For the empty file it is 0 / 44100 = 0.
    QCOMPARE(a.seconds, double(sound.size()) / rate);
}

void tst_Tracker::unreadable_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason");
    // Empty contents mean that unreadable() writes no bytes itself: either it makes something
    // special for that name or, as here, nothing exists at the path.
    QTest::newRow("no such file") << QByteArray("missing.wav") << QByteArray()
                                  << QStringLiteral("ce fichier n'existe pas");
    QTest::newRow("text named .wav") << QByteArray("text.wav") << QByteArray("12.5\t1\n")
                                     << QStringLiteral("ce n'est pas un fichier WAV lisible");
    // The length is given because the bytes hold zeros, and a QByteArray made from the bare
    // literal would end at the first of them. The 16 bytes stop right after the name of the format
    // chunk, before its size.
    QTest::newRow("a header cut short")
        << QByteArray("cut.wav") << QByteArray("RIFF\x24\x08\x00\x00WAVEfmt ", 16)
        << QStringLiteral("ce n'est pas un fichier WAV lisible");
    QTest::newRow("a folder") << QByteArray("folder.wav") << QByteArray()
                              << QStringLiteral("ce n'est pas un fichier ordinaire");
    // Opening a fifo to read normally waits for a writer, and there is none here. The kind of file
    // must be known before it is opened, or the test would hang instead of failing.
    QTest::newRow("a fifo") << QByteArray("fifo.wav") << QByteArray()
                            << QStringLiteral("ce n'est pas un fichier ordinaire");
    // A sound file in good order, but of another format. Its contents decide, not its name, and
    // the reason differs from that of a file which cannot be read at all.
    QTest::newRow("FLAC named .wav")
        << QByteArray("flac.wav") << QByteArray() << QStringLiteral("ce n'est pas un fichier WAV");
    // A proper WAV file whose rate is refused; the reason names the rate, so it has to come from
    // the file's header.
    QTest::newRow("a rate of 4 kHz") << QByteArray("low.wav") << QByteArray()
                                     << QStringLiteral("sa fréquence d'échantillonnage (4000 Hz) "
                                                       "n'est pas prise en charge");
}

void tst_Tracker::unreadable()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    const QByteArray wav = path(name);
    // The name of the row selects how the path is made. The missing file matches no branch and has
    // no contents, so it falls through all of them.
    if (name == "folder.wav") {
        QCOMPARE(::mkdir(wav.constData(), 0755), 0);
    } else if (name == "fifo.wav") {
        QCOMPARE(::mkfifo(wav.constData(), 0644), 0);
    } else if (name == "flac.wav") {
        QVERIFY(writeWav(wav, WavSpec{44100, 44100, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                         [](int64_t, int) { return 0.1; }));
    } else if (name == "low.wav") {
        QVERIFY(writeWav(wav, WavSpec{4000, 4000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                         [](int64_t, int) { return 0.1; }));
    } else if (!contents.isEmpty()) {
        // f goes out of scope at the end of this branch, which flushes and closes the file before
        // the analysis reads it.
        QFile f(QFile::decodeName(wav));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    const Beats::Analysis a = Beats::analyseMusic(wav);
    QCOMPARE(a.outcome, Beats::Analysis::Unreadable);
    QCOMPARE(a.reason, reason);
    QVERIFY(a.grid.isEmpty());
}

void tst_Tracker::cancelled()
{
    RhythmSpec spec;
    const QByteArray wav = path("cancelled.wav");
    QVERIFY(writeRhythm(wav, spec, makeRhythm(spec)));
    // Set before the analysis starts, so the result does not depend on how fast the machine is.
    // The analysis gets a pointer to a const flag: it reads the request and does not reset it.
    const std::atomic<bool> cancel{true};
    const Beats::Analysis a = Beats::analyseMusic(wav, &cancel);
    // The music itself is readable and was written whole, so the outcome has to come from the
    // flag. No partial grid is handed out.
    QCOMPARE(a.outcome, Beats::Analysis::Cancelled);
    QVERIFY(a.grid.isEmpty());
}

// The analysis works on files alone, so no display is needed.
QTEST_GUILESS_MAIN(tst_Tracker)
#include "tst_tracker.moc"
