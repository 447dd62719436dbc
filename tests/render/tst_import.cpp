// SPDX-License-Identifier: GPL-3.0-or-later
// Any audio file that libsndfile reads, written as the plain WAV file of its music.
#include "render/formats.h"
#include "render/jobs.h"

#include "fixture.h"
#include "sound.h"
#include "wavfile.h"

#include <QFile>
#include <QTest>

#include <cmath>

using Render::Problem;

namespace {

// Checks the import of an audio file as WAV: the format written, the name proposed, the refusals
// and the list of readable extensions. The formats test makes a source with writeWav, asks
// importTarget for a name, runs importFile and reads both files back with Sound to compare them.
// The refusal test gives importFile a fixed target and looks at the problem returned and at the
// files left in the tree. The imports share this flag, which stays false so that no run is
// cancelled.
std::atomic<bool> never{false};

} // namespace

class tst_Import : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void target_data();
    void target();
    void refused_data();
    void refused();
    void readableFormats();
};

// A row gives the source's format and the WAV format expected. FLAC and AIFF keep their sample
// width, the three lossy formats become 16-bit, and float stays float.
void tst_Import::formats_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("wavFormat");
    QTest::addColumn<double>("tolerance"); // of each sample against the source's
    const int wav = SF_FORMAT_WAV;
    QTest::newRow("FLAC, 16-bit") << QByteArray("Valse lente.flac")
                                  << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 2 << 0.5
                                  << (wav | SF_FORMAT_PCM_16) << 0.0;
    QTest::newRow("FLAC, 24-bit") << QByteArray("Tango.flac") << (SF_FORMAT_FLAC | SF_FORMAT_PCM_24)
                                  << 1 << 0.5 << (wav | SF_FORMAT_PCM_24) << 0.0;
    QTest::newRow("AIFF, 32-bit") << QByteArray("Polka.aiff") << (SF_FORMAT_AIFF | SF_FORMAT_PCM_32)
                                  << 2 << 0.5 << (wav | SF_FORMAT_PCM_32) << 0.0;
    // A negative tolerance turns off the sample comparison, since a lossy format does not give
    // back the samples that went in.
    QTest::newRow("Ogg Vorbis") << QByteArray("Samba.ogg") << (SF_FORMAT_OGG | SF_FORMAT_VORBIS)
                                << 2 << 0.5 << (wav | SF_FORMAT_PCM_16) << -1.0;
    QTest::newRow("Opus") << QByteArray("Rumba.opus") << (SF_FORMAT_OGG | SF_FORMAT_OPUS) << 2
                          << 0.5 << (wav | SF_FORMAT_PCM_16) << -1.0;
    QTest::newRow("MP3") << QByteArray("Java.mp3") << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III)
                         << 2 << 0.5 << (wav | SF_FORMAT_PCM_16) << -1.0;
    // The level of 1.5 is beyond full scale, which float samples can hold. A conversion to
    // integers or a clip at 1.0 would show as a difference from the source.
    QTest::newRow("a float WAV past full scale stays as it is")
        << QByteArray("Fort.wav.bak") << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 1 << 1.5
        << (wav | SF_FORMAT_FLOAT) << 0.0;
}

void tst_Import::formats()
{
    QFETCH(QByteArray, name);
    QFETCH(int, format);
    QFETCH(int, channels);
    QFETCH(double, level);
    QFETCH(int, wavFormat);
    QFETCH(double, tolerance);
    TreeFixture tree({"Sources/", "Valses/"});
    // Opus takes few sample rates and 48000 Hz is one of them, so the same rate serves for each
    // row. Used for the frame count too, it makes one second of sound.
    const int rate = 48000;
    // Channel 0 advances by 0.05 radians a frame and channel 1 by 0.06, so exchanged channels
    // would not match in the rows that compare samples.
    QVERIFY(writeWav(
        "Sources/" + name, WavSpec{rate, rate, channels, format},
        [level](int64_t i, int c) { return level * std::sin(double(i) * (0.05 + 0.01 * c)); }));
    const QByteArray target = Render::importTarget("Sources/" + name, "Valses/");
    const Render::Failure f = Render::importFile("Sources/" + name, target, never, {});
    QVERIFY2(f.ok(), Render::englishReason(f).constData());
    // The source and its WAV file make two. A temporary file left behind would be a third.
    QCOMPARE(tree.files().size(), 2);
    const Sound in = Sound::read("Sources/" + name), out = Sound::read(target);
    QVERIFY(out.ok);
    QCOMPARE(out.format, wavFormat);
    QCOMPARE(out.channels, channels);
    QCOMPARE(out.rate, rate);
    // Every frame decoded, whatever the header said.
    QCOMPARE(out.frames, in.frames);
    // The loop indexes the result by the source's sample count, so it relies on the channel and
    // frame checks above having passed.
    if (tolerance >= 0) {
        double worst = 0;
        for (size_t i = 0; i < in.samples.size(); ++i)
            worst = std::max(worst, std::fabs(in.samples[i] - out.samples[i]));
        QCOMPARE(worst, tolerance);
    }
    // The limit is 1.0 for the rows at level 0.5, which leaves room for a lossy decoder's
    // overshoot, and 1.5 for the float row.
    QVERIFY(out.peak() <= std::max(1.0, level));
}

// The folder of the source is dropped, the last extension is replaced and the rest of the name
// stays, even the blank before the point in "Valse lente .mp3". A point that begins the name does
// not start an extension.
void tst_Import::target_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("the base name, blanks and all")
        << QByteArray("a/b/Valse lente .mp3") << QByteArray("Valses/Valse lente .wav");
    QTest::newRow("only the last extension goes")
        << QByteArray("Valse.live.flac") << QByteArray("Valses/Valse.live.wav");
    QTest::newRow("no extension") << QByteArray("x/Valse") << QByteArray("Valses/Valse.wav");
    QTest::newRow("a hidden-looking name keeps its point")
        << QByteArray(".Valse") << QByteArray("Valses/.Valse.wav");
}

void tst_Import::target()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, target);
    QCOMPARE(Render::importTarget(source, "Valses/"), target);
}

void tst_Import::refused_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("problem");
    QTest::newRow("not audio") << QByteArray("bonjour") << false << int(Problem::SourceNotAudio);
    QTest::newRow("empty") << QByteArray() << false << int(Problem::SourceNotAudio);
    QTest::newRow("the name is taken") << QByteArray() << true << int(Problem::TargetExists);
}

// A refused import must leave the tree as it was: no target where there was none, and the old
// contents where the name was taken.
void tst_Import::refused()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, taken);
    QFETCH(int, problem);
    TreeFixture tree({"Valses/"});
    // The taken row needs a source that can be read; otherwise the import could fail as not audio
    // and say nothing about the name. Its contents column is not used.
    if (taken)
        QVERIFY(writeWav("Valse.flac", WavSpec{100, 44100, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                         [](int64_t, int) { return 0.1; }));
    else
        tree.add("Valse.flac", contents);
    if (taken)
        tree.add("Valses/Valse.wav", "old");
    const Render::Failure f = Render::importFile("Valse.flac", "Valses/Valse.wav", never, {});
    QCOMPARE(int(f.problem), problem);
    QCOMPARE(tree.files(),
             taken ? QByteArrayList({"Valse.flac", "Valses/Valse.wav"})
                   : QByteArrayList({"Valse.flac"}));
    if (taken)
        QCOMPARE(tree.contents("Valses/Valse.wav"), QByteArray("old"));
}

// Gathers the extensions of the formats into one list and looks for six of them, written in lower
// case without a point. Further extensions do not fail the test.
void tst_Import::readableFormats()
{
    // What Debian's libsndfile reads, among the rest.
    QByteArrayList extensions;
    for (const Render::ReadableFormat &f : Render::readableFormats())
        extensions += f.extensions;
    for (const QByteArray e : {"wav", "flac", "ogg", "opus", "mp3", "aiff"})
        QVERIFY2(extensions.contains(e), e.constData());
}

QTEST_GUILESS_MAIN(tst_Import)
#include "tst_import.moc"
