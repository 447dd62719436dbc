// SPDX-License-Identifier: GPL-3.0-or-later
// TMediaPlayer on the virtual output: formats, bad files and the guarantees the window relies
// on, on a clock that moves only when the test says so.
#include "audio/mediaplayer.h"
#include "toolkit/error.h"
#include "toolkit/text.h"

#include "fixture.h"
#include "reference.h"
#include "virtualoutput.h"
#include "wavfile.h"

#include <QTest>

#include <cmath>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using Audio::MediaMode;
using Audio::TMediaPlayer;
using Audio::VirtualAudioOutput;

namespace {

struct Rig
{
    VirtualAudioOutput *output;
    std::unique_ptr<TMediaPlayer> player;
};

Rig makeRig()
{
    auto output = std::make_unique<VirtualAudioOutput>();
    VirtualAudioOutput *raw = output.get();
    return {raw, std::make_unique<TMediaPlayer>(std::move(output))};
}

double tone(int64_t frame, int channel)
{
    // Different on every channel, and not periodic over a block, so a misplaced block shows.
    return 0.6 * std::sin(double(frame) * (0.013 + 0.007 * channel))
        * std::cos(double(frame) * 0.0007);
}

bool writeTone(const QByteArray &path, int format, int rate, int channels, int frames)
{
    return writeWav(path, WavSpec{frames, rate, channels, format}, tone);
}

// A player on a fresh virtual output with the file at path open.
Rig openedRig(const QByteArray &path)
{
    Rig rig = makeRig();
    rig.player->setFileName(path);
    rig.player->Open();
    return rig;
}

// Plays until the player says the play is over, in steps of stepMs of device time, polling
// after each step as the window's tick does.
void playOut(VirtualAudioOutput *output, TMediaPlayer &player, int stepMs = 10)
{
    for (int guard = 0; player.Mode() == MediaMode::Playing && guard < 100000; ++guard) {
        output->advance(qint64(stepMs) * 1000);
        player.poll();
    }
}

QString openError(TMediaPlayer &player)
{
    try {
        player.Open();
    } catch (const Toolkit::Error &e) {
        return e.message();
    }
    return QString();
}

// How a row of badFiles makes the file it opens (and the output it opens it on).
using MakeBadFile =
    std::function<void(TreeFixture &tree, VirtualAudioOutput &output, const QByteArray &name)>;

MakeBadFile nothingThere()
{
    return [](TreeFixture &, VirtualAudioOutput &, const QByteArray &) {};
}

MakeBadFile folder()
{
    return [](TreeFixture &tree, VirtualAudioOutput &, const QByteArray &name) {
        tree.addFolder(name);
    };
}

MakeBadFile fifo()
{
    return [](TreeFixture &, VirtualAudioOutput &, const QByteArray &name) {
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    };
}

MakeBadFile bytes(const QByteArray &contents)
{
    return [contents](TreeFixture &tree, VirtualAudioOutput &, const QByteArray &name) {
        tree.add(name, contents);
    };
}

// The first 30 bytes of a good file: its header stops in the middle.
MakeBadFile headerCutShort()
{
    return [](TreeFixture &tree, VirtualAudioOutput &, const QByteArray &name) {
        QVERIFY(writeTone("full.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 800));
        tree.add(name, tree.contents("full.wav").left(30));
    };
}

// A good sound file in another container that libsndfile reads (sndFormat), named .wav.
MakeBadFile otherContainer(int sndFormat)
{
    return [sndFormat](TreeFixture &, VirtualAudioOutput &, const QByteArray &name) {
        QVERIFY(writeTone(name, sndFormat, 44100, 2, 44100));
    };
}

// A good WAV file, with no audio device to play it on.
MakeBadFile noDevice()
{
    return [](TreeFixture &, VirtualAudioOutput &output, const QByteArray &name) {
        QVERIFY(writeTone(name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 800));
        output.setDeviceAvailable(false);
    };
}

using PlayerStep = std::function<void(TMediaPlayer &player)>;
using FileChange = std::function<void(TreeFixture &tree)>;

} // namespace

Q_DECLARE_METATYPE(MakeBadFile)
Q_DECLARE_METATYPE(PlayerStep)
Q_DECLARE_METATYPE(FileChange)

class TestMediaPlayer : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void seekRoundsUp_data();
    void seekRoundsUp();
    void badFiles_data();
    void badFiles();
    void damagedButPlayable_data();
    void damagedButPlayable();
    void openClosesWhatWasOpen();
    void positionCountsPlayedSoundOnly();
    void endOfMusicStays();
    void playAtLengthStartsOver_data();
    void playAtLengthStartsOver();
    void seekLeavesStopped();
    void stopKeepsPlace();
    void deviceLostIsOnlyRecorded();
    void noFileOpen_data();
    void noFileOpen();
    void fileChangedDuringPlay_data();
    void fileChangedDuringPlay();
    void emptyMusic();
    void tempoRange_data();
    void tempoRange();
    void musicTimeAtTempo_data();
    void musicTimeAtTempo();
    void plainAgainAfterTempo();
};

void TestMediaPlayer::formats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("asFloat");

    QTest::newRow("PCM u8 mono 8 kHz") << (SF_FORMAT_WAV | SF_FORMAT_PCM_U8) << 8000 << 1 << false;
    QTest::newRow("PCM 16 stereo 44.1 kHz")
        << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 44100 << 2 << false;
    QTest::newRow("PCM 16 six channels 32 kHz")
        << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 32000 << 6 << false;
    QTest::newRow("PCM 24 stereo 96 kHz")
        << (SF_FORMAT_WAV | SF_FORMAT_PCM_24) << 96000 << 2 << true;
    QTest::newRow("PCM 32 mono 192 kHz")
        << (SF_FORMAT_WAV | SF_FORMAT_PCM_32) << 192000 << 1 << true;
    QTest::newRow("float stereo 48 kHz") << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 48000 << 2 << true;
    QTest::newRow("double six channels 48 kHz")
        << (SF_FORMAT_WAV | SF_FORMAT_DOUBLE) << 48000 << 6 << true;
    QTest::newRow("u-law mono 8 kHz") << (SF_FORMAT_WAV | SF_FORMAT_ULAW) << 8000 << 1 << false;
    QTest::newRow("a-law stereo 22.05 kHz")
        << (SF_FORMAT_WAV | SF_FORMAT_ALAW) << 22050 << 2 << false;
    QTest::newRow("IMA ADPCM mono 11.025 kHz")
        << (SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM) << 11025 << 1 << false;
    QTest::newRow("IMA ADPCM stereo 44.1 kHz")
        << (SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM) << 44100 << 2 << false;
    QTest::newRow("MS ADPCM stereo 22.05 kHz")
        << (SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM) << 22050 << 2 << false;
    QTest::newRow("GSM 6.10 mono 8 kHz")
        << (SF_FORMAT_WAV | SF_FORMAT_GSM610) << 8000 << 1 << false;
    QTest::newRow("WAVEX PCM 16 six channels 48 kHz")
        << (SF_FORMAT_WAVEX | SF_FORMAT_PCM_16) << 48000 << 6 << false;
    QTest::newRow("WAVEX float stereo 96 kHz")
        << (SF_FORMAT_WAVEX | SF_FORMAT_FLOAT) << 96000 << 2 << true;
    QTest::newRow("RF64 PCM 16 stereo 44.1 kHz")
        << (SF_FORMAT_RF64 | SF_FORMAT_PCM_16) << 44100 << 2 << false;
    QTest::newRow("RF64 PCM 24 six channels 192 kHz")
        << (SF_FORMAT_RF64 | SF_FORMAT_PCM_24) << 192000 << 6 << true;
}

// Each file opens with its exact length, plays its own frames from any seek point (forwards
// and back, which for GSM 6.10 means reading again from the start), and ends at its length.
void TestMediaPlayer::formats()
{
    QFETCH(int, format);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(bool, asFloat);

    TreeFixture tree;
    const int frames = rate * 13 / 10 + 7; // 1.3 s and a few frames: not a whole block
    QVERIFY(writeTone("music.wav", format, rate, channels, frames));

    Rig rig = openedRig("music.wav");
    TMediaPlayer &player = *rig.player;
    // The encodings that work in blocks (ADPCM, GSM 6.10) end on a whole block: the length is
    // that of every frame the file decodes to.
    const int64_t decoded =
        referenceFrames("music.wav", asFloat, 0).size() / (channels * (asFloat ? 4 : 2));
    QVERIFY(decoded >= frames);
    QCOMPARE(player.Length(), int(decoded * 1000 / rate));
    QCOMPARE(player.Position(), 0);
    QCOMPARE(player.Mode(), MediaMode::Stopped);
    QCOMPARE(rig.output->format().rate, rate);
    QCOMPARE(rig.output->format().channels, channels);
    QCOMPARE(rig.output->format().kind == Audio::SampleKind::Float, asFloat);

    const int length = player.Length();
    // Multiples of 40 ms: a whole number of frames at every rate of the table, so the first frame
    // heard is ms × rate / 1000 exactly (seekRoundsUp covers the positions between frames).
    for (const int ms : {720, 40, 320, 0, 1240}) {
        player.setPosition(ms);
        QCOMPARE(player.Position(), ms);
        QCOMPARE(player.Mode(), MediaMode::Stopped);
        player.Play();
        rig.output->advance(150000);
        const QByteArray expected = referenceFrames("music.wav", asFloat, int64_t(ms) * rate / 1000,
                                                    rig.output->playedFrames());
        QVERIFY2(!expected.isEmpty(), qPrintable(QString::number(ms)));
        QVERIFY2(rig.output->played() == expected,
                 qPrintable(QStringLiteral("from %1 ms").arg(ms)));
        player.Stop();
    }
    player.setPosition(920);
    player.Play();
    playOut(rig.output, player);
    QCOMPARE(rig.output->played(),
             referenceFrames("music.wav", asFloat, int64_t(920) * rate / 1000));
    QCOMPARE(player.Position(), length);
    QCOMPARE(player.lastError(), QString());
}

void TestMediaPlayer::seekRoundsUp_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("seek");
    QTest::addColumn<int64_t>("firstFrame");

    QTest::newRow("44.1 kHz, 333 ms: frame 14685.3") << 44100 << 333 << int64_t(14686);
    QTest::newRow("22.05 kHz, 1 ms: frame 22.05") << 22050 << 1 << int64_t(23);
    QTest::newRow("11.025 kHz, 7 ms: frame 77.175") << 11025 << 7 << int64_t(78);
    QTest::newRow("8 kHz, 333 ms: frame 2664 exactly") << 8000 << 333 << int64_t(2664);
}

// A seek between two frames plays from the later one, so that the position read back is the one
// asked for.
void TestMediaPlayer::seekRoundsUp()
{
    QFETCH(int, rate);
    QFETCH(int, seek);
    QFETCH(int64_t, firstFrame);

    TreeFixture tree;
    QVERIFY(writeTone("music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1, rate));
    Rig rig = openedRig("music.wav");
    TMediaPlayer &player = *rig.player;
    player.setPosition(seek);
    QCOMPARE(player.Position(), seek);
    player.Play();
    rig.output->advance(50000);
    QCOMPARE(rig.output->played(),
             referenceFrames("music.wav", false, firstFrame, rig.output->playedFrames()));
}

void TestMediaPlayer::badFiles_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<MakeBadFile>("make");
    QTest::addColumn<bool>("afterAnother"); // another file was open and playing before
    QTest::addColumn<QString>("cause");

    QByteArray random(6000, 0);
    quint32 seed = 12345;
    for (char &c : random) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    QTest::newRow("missing") << QByteArray("absent.wav") << nothingThere() << true
                             << "Ce fichier n'existe pas.";
    QTest::newRow("missing, Latin-1 name")
        << QByteArray("caf\xe9.wav") << nothingThere() << true << "Ce fichier n'existe pas.";
    QTest::newRow("in a missing folder")
        << QByteArray("Valses/lente.wav") << nothingThere() << true << "Ce fichier n'existe pas.";
    QTest::newRow("folder") << QByteArray("dossier.wav") << folder() << true
                            << "C'est un dossier, pas un fichier son.";
    QTest::newRow("fifo") << QByteArray("tube.wav") << fifo() << true
                          << "Ce n'est pas un fichier ordinaire.";
    QTest::newRow("empty") << QByteArray("vide.wav") << bytes(QByteArray()) << true
                           << "Le fichier est vide.";
    QTest::newRow("text") << QByteArray("texte.wav")
                          << bytes(QByteArray("0 Bonjour\n80 Un, deux, trois\n").repeated(30))
                          << true << "Ce n'est pas un fichier son WAV.";
    QTest::newRow("random bytes") << QByteArray("hasard.wav") << bytes(random) << true
                                  << "Ce n'est pas un fichier son WAV.";
    QTest::newRow("header cut short") << QByteArray("coupe.wav") << headerCutShort() << true
                                      << "Ce fichier WAV est endommagé ou incomplet.";
    QTest::newRow("AIFF renamed") << QByteArray("aiff.wav")
                                  << otherContainer(SF_FORMAT_AIFF | SF_FORMAT_PCM_16) << true
                                  << "C'est un fichier AIFF";
    QTest::newRow("FLAC renamed") << QByteArray("flac.wav")
                                  << otherContainer(SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << true
                                  << "C'est un fichier FLAC";
    QTest::newRow("Ogg renamed") << QByteArray("ogg.wav")
                                 << otherContainer(SF_FORMAT_OGG | SF_FORMAT_VORBIS) << true
                                 << "C'est un fichier OGG";
    QTest::newRow("AU renamed") << QByteArray("au.wav")
                                << otherContainer(SF_FORMAT_AU | SF_FORMAT_PCM_16) << true
                                << "C'est un fichier AU";
    QTest::newRow("W64 renamed") << QByteArray("w64.wav")
                                 << otherContainer(SF_FORMAT_W64 | SF_FORMAT_PCM_16) << true
                                 << "C'est un fichier W64";
    QTest::newRow("no audio device")
        << QByteArray("bon.wav") << noDevice() << false << "Aucune sortie audio n'est disponible";
}

// Open raises a French message that names the file and the cause, and leaves the player closed
// (also when another file was open before).
void TestMediaPlayer::badFiles()
{
    QFETCH(QByteArray, name);
    QFETCH(MakeBadFile, make);
    QFETCH(bool, afterAnother);
    QFETCH(QString, cause);

    TreeFixture tree;
    QVERIFY(writeTone("avant.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 800));
    Rig rig = makeRig();
    TMediaPlayer &player = *rig.player;
    make(tree, *rig.output, name);
    if (QTest::currentTestFailed())
        return;

    if (afterAnother) {
        player.setFileName("avant.wav");
        player.Open();
        player.Play();
    }
    player.setFileName(name);
    const QString message = openError(player);
    QVERIFY2(message.startsWith(QStringLiteral("Impossible d'ouvrir le fichier « %1 ».\n")
                                    .arg(Toolkit::decodeText(name))),
             qPrintable(message));
    QVERIFY2(message.contains(cause), qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("Code d'erreur inconnu")));
    QCOMPARE(player.Mode(), MediaMode::NotOpen);
    QCOMPARE(player.Position(), 0);
    QVERIFY(!rig.output->isRunning());
    QCOMPARE(player.FileName(), name);
}

void TestMediaPlayer::damagedButPlayable_data()
{
    QTest::addColumn<bool>("sparse");
    QTest::addColumn<int>("length");
    QTest::addColumn<int64_t>("startFrame"); // the frame 100 ms before the length

    // 48000 frames of 4 bytes after a 44-byte header, cut after 36000 frames.
    QTest::newRow("data cut short") << false << 750 << int64_t(31200);
    // 2 GB of silence whose pages were never written: 536870000 frames, 11184791.67 ms.
    QTest::newRow("sparse 2 GB") << true << 11184791 << int64_t(536865168);
}

// A file cut short in its data opens with the length of what is there; a huge file opens as
// quickly as any and seeks to its far end.
void TestMediaPlayer::damagedButPlayable()
{
    QFETCH(bool, sparse);
    QFETCH(int, length);
    QFETCH(int64_t, startFrame);

    TreeFixture tree;
    if (!sparse) {
        QVERIFY(writeTone("music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 48000));
        QCOMPARE(::truncate("music.wav", 44 + 36000 * 4), 0);
    } else {
        QVERIFY(writeSparseWav("music.wav", 48000, 2, 536870000));
    }
    Rig rig = openedRig("music.wav");
    TMediaPlayer &player = *rig.player;
    QCOMPARE(player.Length(), length);
    player.setPosition(length - 100);
    QCOMPARE(player.Position(), length - 100);
    player.Play();
    playOut(rig.output, player);
    QCOMPARE(player.Position(), length);
    if (!sparse)
        QCOMPARE(rig.output->played(), referenceFrames("music.wav", false, startFrame));
    else
        QCOMPARE(rig.output->played(), QByteArray((536870000 - startFrame) * 4, '\0'));
}

void TestMediaPlayer::openClosesWhatWasOpen()
{
    TreeFixture tree;
    QVERIFY(writeTone("a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 44100 * 2));
    QVERIFY(writeTone("b.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, 22050));
    Rig rig = openedRig("a.wav");
    TMediaPlayer &player = *rig.player;
    player.Play();
    rig.output->advance(300000);
    QCOMPARE(player.Position(), 300);

    player.setFileName("b.wav");
    player.Open();
    QCOMPARE(player.Mode(), MediaMode::Stopped);
    QCOMPARE(player.Position(), 0);
    QCOMPARE(player.Length(), 1000);
    QVERIFY(!rig.output->isRunning());
    QCOMPARE(rig.output->format().rate, 22050);
    player.Play();
    rig.output->advance(100000);
    QCOMPARE(rig.output->played(), referenceFrames("b.wav", true, 0, 2205));
}

// While the device runs dry the position stands still, whatever time goes by, and the sound
// goes on from where it stopped, without a gap or a repeat.
void TestMediaPlayer::positionCountsPlayedSoundOnly()
{
    TreeFixture tree;
    QVERIFY(writeTone("music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 48000 * 3));
    Rig rig = openedRig("music.wav");
    TMediaPlayer &player = *rig.player;
    player.setPosition(100);
    player.Play();
    rig.output->advance(250000);
    QCOMPARE(player.Position(), 350);
    QCOMPARE(player.Mode(), MediaMode::Playing);

    rig.output->setStarved(true);
    rig.output->advance(2000000); // plays the half second it holds, then runs dry
    QCOMPARE(player.Position(), 850);
    rig.output->advance(1000000);
    QCOMPARE(player.Position(), 850);
    QCOMPARE(player.Mode(), MediaMode::Playing);

    rig.output->setStarved(false);
    rig.output->advance(150000);
    QCOMPARE(player.Position(), 1000);
    QCOMPARE(rig.output->played(), referenceFrames("music.wav", false, 4800, 48000 * 9 / 10));
}

// After a play has run to its end the position is the length and stays there, the mode is no
// longer playing, and the next Play starts from the beginning.
void TestMediaPlayer::endOfMusicStays()
{
    TreeFixture tree;
    QVERIFY(writeTone("music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 44100 + 17));
    Rig rig = openedRig("music.wav");
    TMediaPlayer &player = *rig.player;
    QCOMPARE(player.Length(), 1000);
    player.Play();
    playOut(rig.output, player, 7);
    QCOMPARE(player.Position(), 1000);
    QCOMPARE(player.Mode(), MediaMode::Stopped);
    rig.output->advance(500000);
    QCOMPARE(player.Position(), 1000);
    player.Stop();
    QCOMPARE(player.Position(), 1000);

    player.Play();
    QCOMPARE(player.Mode(), MediaMode::Playing);
    rig.output->advance(20000);
    QCOMPARE(player.Position(), 20);
    QCOMPARE(rig.output->played(), referenceFrames("music.wav", false, 0, 882));
}

void TestMediaPlayer::playAtLengthStartsOver_data()
{
    QTest::addColumn<int>("seek");
    QTest::addColumn<int>("position");

    // 1.5 s at 44.1 kHz and 13 frames: the length 1500 ms is 66150 frames, 13 short of the end.
    QTest::newRow("at the length") << 1500 << 1500;
    QTest::newRow("beyond the length") << 99999 << 1500;
    QTest::newRow("far beyond") << 2147483647 << 1500;
    QTest::newRow("negative") << -40 << 0;
}

// A seek to the length, or beyond it, leaves the position at the length, and Play then starts
// from the beginning; a negative seek goes to 0.
void TestMediaPlayer::playAtLengthStartsOver()
{
    QFETCH(int, seek);
    QFETCH(int, position);

    TreeFixture tree;
    QVERIFY(writeTone("music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 66163));
    Rig rig = openedRig("music.wav");
    TMediaPlayer &player = *rig.player;
    QCOMPARE(player.Length(), 1500);
    player.setPosition(seek);
    QCOMPARE(player.Position(), position);
    player.Play();
    rig.output->advance(50000);
    QCOMPARE(player.Position(), 50);
    QCOMPARE(rig.output->played(), referenceFrames("music.wav", false, 0, 2205));
}

void TestMediaPlayer::seekLeavesStopped()
{
    TreeFixture tree;
    QVERIFY(writeTone("music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 48000 * 2));
    Rig rig = openedRig("music.wav");
    TMediaPlayer &player = *rig.player;
    player.Play();
    rig.output->advance(400000);
    player.setPosition(1500);
    QCOMPARE(player.Mode(), MediaMode::Stopped);
    QVERIFY(!rig.output->isRunning());
    rig.output->advance(400000);
    QCOMPARE(player.Position(), 1500);
    player.setPosition(200);
    QCOMPARE(player.Position(), 200);
    player.Play();
    rig.output->advance(100000);
    QCOMPARE(player.Position(), 300);
    QCOMPARE(rig.output->played(), referenceFrames("music.wav", false, 9600, 4800));
}

void TestMediaPlayer::stopKeepsPlace()
{
    TreeFixture tree;
    QVERIFY(writeTone("music.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 44100, 2, 44100 * 2));
    Rig rig = openedRig("music.wav");
    TMediaPlayer &player = *rig.player;
    player.Play();
    rig.output->advance(123000);
    player.Stop();
    QCOMPARE(player.Mode(), MediaMode::Stopped);
    // 123 ms of device time at 44.1 kHz is 5424 frames (5424.3 rounded down): 122.99 ms.
    QCOMPARE(player.Position(), 122);
    rig.output->advance(1000000);
    QCOMPARE(player.Position(), 122);
    player.Play();
    rig.output->advance(77000);
    QCOMPARE(player.Position(), 199);
    QCOMPARE(rig.output->played(),
             referenceFrames("music.wav", false, 5424, rig.output->playedFrames()));
}

// The device going away under a play is only recorded: the position stays where the sound
// stopped, and Play, Stop and a seek go on without raising.
void TestMediaPlayer::deviceLostIsOnlyRecorded()
{
    TreeFixture tree;
    QVERIFY(writeTone("music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 48000 * 2));
    Rig rig = openedRig("music.wav");
    TMediaPlayer &player = *rig.player;
    player.Play();
    rig.output->advance(200000);
    rig.output->loseDevice();
    rig.output->advance(200000);
    QCOMPARE(player.Position(), 200);
    QVERIFY(player.Mode() != MediaMode::Playing);
    QCOMPARE(player.lastError(), QString()); // noticed, not yet acted on
    player.poll();
    QCOMPARE(player.Position(), 200);
    QVERIFY(!player.lastError().isEmpty());

    player.Play();
    QVERIFY(player.Mode() != MediaMode::Playing);
    QCOMPARE(player.Position(), 200);
    player.setPosition(1000);
    player.Play();
    player.Stop();
    QCOMPARE(player.Position(), 1000);
    player.Close();
    QCOMPARE(player.Mode(), MediaMode::NotOpen);

    rig.output->setDeviceAvailable(true);
    player.Open();
    player.Play();
    rig.output->advance(10000);
    QCOMPARE(player.Position(), 10);
}

void TestMediaPlayer::noFileOpen_data()
{
    QTest::addColumn<PlayerStep>("operation");
    QTest::addColumn<bool>("raises");

    QTest::newRow("Play") << PlayerStep([](TMediaPlayer &p) { p.Play(); }) << true;
    QTest::newRow("Stop") << PlayerStep([](TMediaPlayer &p) { p.Stop(); }) << true;
    QTest::newRow("seek") << PlayerStep([](TMediaPlayer &p) { p.setPosition(10); }) << true;
    QTest::newRow("Length") << PlayerStep([](TMediaPlayer &p) { p.Length(); }) << true;
    QTest::newRow("Close") << PlayerStep([](TMediaPlayer &p) { p.Close(); }) << false;
    QTest::newRow("poll") << PlayerStep([](TMediaPlayer &p) { p.poll(); }) << false;
    QTest::newRow("Mode") << PlayerStep([](TMediaPlayer &p) {
        QCOMPARE(p.Mode(), MediaMode::NotOpen);
    }) << false;
    QTest::newRow("Position") << PlayerStep([](TMediaPlayer &p) { QCOMPARE(p.Position(), 0); })
                              << false;
}

// Before the first Open and after a Close.
void TestMediaPlayer::noFileOpen()
{
    QFETCH(PlayerStep, operation);
    QFETCH(bool, raises);

    TreeFixture tree;
    QVERIFY(writeTone("music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 8000));
    Rig rig = makeRig();
    TMediaPlayer &player = *rig.player;
    for (int round = 0; round < 2; ++round) {
        bool raised = false;
        try {
            operation(player);
        } catch (const Toolkit::Error &e) {
            raised = true;
            QVERIFY(!e.message().isEmpty());
        }
        QCOMPARE(raised, raises);
        QVERIFY(!QTest::currentTestFailed());
        player.setFileName("music.wav");
        player.Open();
        player.Play();
        player.Close();
    }
    QVERIFY(!rig.output->isRunning());
}

void TestMediaPlayer::fileChangedDuringPlay_data()
{
    QTest::addColumn<FileChange>("change");
    QTest::addColumn<bool>("whole");

    QTest::newRow("deleted") << FileChange([](TreeFixture &tree) { tree.remove("music.wav"); })
                             << true;
    QTest::newRow("renamed") << FileChange([](TreeFixture &) {
        QCOMPARE(::rename("music.wav", "autre.wav"), 0);
    }) << true;
    QTest::newRow("cut short") << FileChange([](TreeFixture &) {
        QCOMPARE(::truncate("music.wav", 44 + 48000 * 4), 0);
    }) << false;
    QTest::newRow("emptied") << FileChange([](TreeFixture &) {
        QCOMPARE(::truncate("music.wav", 0), 0);
    }) << false;
}

// A file deleted or renamed during a play plays on to its end; one cut short ends where its data
// ends, which counts as the end of the music (the position goes to the length). The file is
// longer than the music the player reads ahead (12 s), so that the cut is met during the play.
void TestMediaPlayer::fileChangedDuringPlay()
{
    QFETCH(FileChange, change);
    QFETCH(bool, whole);

    TreeFixture tree;
    const int frames = 48000 * 20;
    QVERIFY(writeTone("music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, frames));
    const QByteArray original = referenceFrames("music.wav", false, 0);
    Rig rig = openedRig("music.wav");
    TMediaPlayer &player = *rig.player;
    player.Play();
    rig.output->advance(300000);
    change(tree);
    QVERIFY(!QTest::currentTestFailed());
    playOut(rig.output, player, 100);
    QCOMPARE(player.Mode(), MediaMode::Stopped);
    QCOMPARE(player.Position(), 20000);
    if (whole) {
        QCOMPARE(rig.output->played(), original);
        QCOMPARE(player.lastError(), QString());
    } else {
        QVERIFY(rig.output->played().size() < original.size());
        QVERIFY(original.startsWith(rig.output->played()));
        QVERIFY(!player.lastError().isEmpty());
    }
}

// A WAV file without a frame: length 0, and a Play ends at once.
void TestMediaPlayer::emptyMusic()
{
    TreeFixture tree;
    QVERIFY(writeTone("rien.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 0));
    Rig rig = openedRig("rien.wav");
    TMediaPlayer &player = *rig.player;
    QCOMPARE(player.Length(), 0);
    QCOMPARE(player.Position(), 0);
    player.Play();
    rig.output->advance(10000);
    QVERIFY(player.Mode() != MediaMode::Playing);
    QCOMPARE(player.Position(), 0);
    player.setPosition(500);
    QCOMPARE(player.Position(), 0);
}

void TestMediaPlayer::tempoRange_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("taken");
    // How long 1.1 s of music then lasts, in ms.
    QTest::addColumn<int>("wallOf1100");

    QTest::newRow("slowest") << 75 << true << 1467;
    QTest::newRow("fastest") << 125 << true << 880;
    QTest::newRow("one step slower") << 99 << true << 1111;
    QTest::newRow("below the range") << 74 << false << 1222;
    QTest::newRow("above the range") << 126 << false << 1222;
    QTest::newRow("zero") << 0 << false << 1222;
    QTest::newRow("negative") << -100 << false << 1222;
}

// A tempo outside 75..125 % changes nothing; one inside is kept, also across Open.
void TestMediaPlayer::tempoRange()
{
    QFETCH(int, asked);
    QFETCH(bool, taken);
    QFETCH(int, wallOf1100);
    TreeFixture tree;
    QVERIFY(writeTone("a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 800));
    Rig rig = openedRig("a.wav");
    QVERIFY(rig.player->setTempo(90));
    QCOMPARE(rig.player->setTempo(asked), taken);
    QCOMPARE(rig.player->tempo(), taken ? asked : 90);
    rig.player->Open();
    QCOMPARE(rig.player->tempo(), taken ? asked : 90);
    QCOMPARE(rig.player->wallMs(1100), wallOf1100);
}

void TestMediaPlayer::musicTimeAtTempo_data()
{
    QTest::addColumn<int>("tempo");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");

    QTest::newRow("110 %, 16-bit stereo 48 kHz")
        << 110 << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 48000 << 2;
    QTest::newRow("75 %, float mono 44.1 kHz")
        << 75 << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 44100 << 1;
    QTest::newRow("125 %, 16-bit six channels 32 kHz")
        << 125 << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 32000 << 6;
}

// At a tempo the position is the music's time, not the device's: 1 s of sound at 110 % is
// 1.1 s of music; the play ends on the music's end, in length × 100 / tempo of sound.
void TestMediaPlayer::musicTimeAtTempo()
{
    QFETCH(int, tempo);
    QFETCH(int, format);
    QFETCH(int, rate);
    QFETCH(int, channels);
    TreeFixture tree;
    QVERIFY(writeTone("a.wav", format, rate, channels, rate * 3));
    Rig rig = openedRig("a.wav");
    QVERIFY(rig.player->setTempo(tempo));
    rig.player->setPosition(500);
    rig.player->Play();
    rig.output->advance(1000000);
    rig.player->poll();
    QVERIFY2(std::abs(rig.player->Position() - (500 + 10 * tempo)) <= 5,
             qPrintable(QString::number(rig.player->Position())));
    playOut(rig.output, *rig.player);
    QCOMPARE(rig.player->Position(), 3000);
    QCOMPARE(rig.player->Mode(), MediaMode::Stopped);
    const double soundMs = rig.output->playedFrames() * 1000.0 / rate;
    QVERIFY2(std::fabs(soundMs - 2500.0 * 100 / tempo) <= 2, qPrintable(QString::number(soundMs)));
}

// Back at 100 % the sound is the file's again, bit for bit, from the music frame that the
// stretched sound had reached, and a play started at 100 % is bit for bit from its first frame.
void TestMediaPlayer::plainAgainAfterTempo()
{
    TreeFixture tree;
    QVERIFY(
        writeIndexedWav("i.wav", WavSpec{48000 * 4, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    Rig rig = openedRig("i.wav");
    rig.player->Play();
    rig.output->advance(500000);
    rig.player->setTempo(120);
    rig.output->advance(1000000);
    rig.player->setTempo(100);
    playOut(rig.output, *rig.player);
    const QByteArray &played = rig.output->played();
    const auto *s = reinterpret_cast<const int16_t *>(played.constData());
    const qsizetype frames = played.size() / 4;
    // The last frames: the file's own, ending on its last frame.
    QCOMPARE(frameIndexOf(s[2 * (frames - 1)], s[2 * (frames - 1) + 1]), int64_t(48000 * 4 - 1));
    qsizetype i = frames - 1;
    while (i > 0
           && frameIndexOf(s[2 * (i - 1)], s[2 * (i - 1) + 1])
               == frameIndexOf(s[2 * i], s[2 * i + 1]) - 1)
        --i;
    // At least the music after the return: 4 s less what was played before it (0.5 s plain,
    // then about 1.2 s of music at 120 %), less what the device held of stretched sound.
    QVERIFY2(frames - i >= 48000 * 3 / 2,
             qPrintable(QStringLiteral("%1 plain frames at the end").arg(frames - i)));
    // And the start: plain from frame 0 (the music's first 24000 frames played as they are).
    for (int64_t f = 1; f < 24000; ++f)
        QCOMPARE(frameIndexOf(s[2 * f], s[2 * f + 1]), f);
}

QTEST_GUILESS_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
