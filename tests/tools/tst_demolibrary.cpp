// SPDX-License-Identifier: GPL-3.0-or-later
#include "cues/cuecursor.h"
#include "toolkit/text.h"

#include "fixture.h"

#include <QHash>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <sndfile.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the generator; its exit code, or -1 when it did not finish.
int generate(const QByteArray &folder)
{
    QProcess tool;
    // The tool's error messages appear in the test's own output.
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(DEMO_LIBRARY_TOOL), {QFile::decodeName(folder)});
    // Waits two minutes at most. A crash counts as not finished too, because the exit code means
    // nothing after one.
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    return tool.exitCode();
}

// Every file of the tree outside folder, with its contents.
QMap<QByteArray, QByteArray> outside(const TreeFixture &tree, const QByteArray &folder)
{
    // The prefix is compared as plain text: "demo/" leaves out demo/x but keeps a plain file named
    // demo, and a prefix that no path has keeps the whole tree.
    QMap<QByteArray, QByteArray> out;
    for (const QByteArray &f : tree.files())
        if (!f.startsWith(folder))
            out.insert(f, tree.contents(f));
    return out;
}

struct Wav
{
    // Zeroed because sf_open expects the format field to be 0 when it opens a file for reading.
    SF_INFO info{};
    int peak = 0;
    size_t hash = 0;
};

bool readWav(const QByteArray &path, Wav &wav)
{
    SNDFILE *f = sf_open(path.constData(), SFM_READ, &wav.info);
    if (!f)
        return false;
    // A frame holds one sample per channel: 1000 stereo frames need 2000 shorts. The read below
    // counts in frames, not samples.
    std::vector<short> samples(size_t(wav.info.frames * wav.info.channels));
    const bool ok = sf_readf_short(f, samples.data(), wav.info.frames) == wav.info.frames;
    sf_close(f);
    // Widened to int, where the lowest sample, -32768, has a positive counterpart.
    for (short s : samples)
        wav.peak = std::max(wav.peak, std::abs(int(s)));
    wav.hash = qHashBits(samples.data(), samples.size() * sizeof(short));
    return ok;
}

} // namespace

// Runs the demo library generator as a separate process and judges it by its exit code and the
// files it leaves in a TreeFixture. library() inspects a fresh demo, rewrite() runs the tool
// twice, and refusals() prepares folders that it must turn down.
class tst_DemoLibrary : public QObject
{
    Q_OBJECT

private slots:
    // Loading a cue file leaves its state outside this object, so it is reset after every test.
    void cleanup() { resetCueCursor(); }

    void library();
    void rewrite();
    void refusals_data();
    void refusals();
};

void tst_DemoLibrary::library()
{
    TreeFixture tree;
    QVERIFY(tree.isValid());
    QCOMPARE(generate("demo"), 0);

    // Music name before the first "_", the rest up to ".wav" its variant.
    QMap<QByteArray, QSet<QByteArray>> variants; // folder + music -> variant texts
    QHash<QByteArray, int> lengthMs; // base name -> length
    QSet<size_t> sounds;
    int wavs = 0;
    for (const QByteArray &file : tree.files()) {
        if (!file.endsWith(".wav"))
            continue;
        ++wavs;
        const QByteArray base = file.chopped(4);
        const qsizetype slash = base.lastIndexOf('/');
        // The search starts at the last slash, so an underscore in a folder name does not split.
        // For demo/My_Set/Valse_90 the music is demo/My_Set/Valse and the variant 90; without an
        // underscore the variant is empty.
        const qsizetype underscore = base.indexOf('_', slash);
        variants[underscore < 0 ? base : base.left(underscore)]
            << (underscore < 0 ? QByteArray() : base.mid(underscore + 1));

        Wav wav;
        QVERIFY2(readWav(file, wav), file.constData());
        QCOMPARE(wav.info.samplerate, 44100);
        QCOMPARE(wav.info.channels, 2);
        QCOMPARE(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        // Multiplying first keeps the milliseconds: 352800 frames * 1000 / 44100 gives 8000, the
        // shortest length accepted.
        lengthMs[base] = int(wav.info.frames * 1000 / wav.info.samplerate);
        QVERIFY2(lengthMs[base] >= 8000 && lengthMs[base] <= 20000, file.constData());
        QVERIFY2(wav.peak > 10000, file.constData());
        sounds << wav.hash;
    }
    // A set keeps equal hashes once, so equal counts mean that no two files hold the same samples.
    QCOMPARE(sounds.size(), wavs);

    QSet<QByteArray> folders;
    bool nested = false, markedDefault = false, plainBesideVariants = false, speeds = false;
    for (auto m = variants.cbegin(); m != variants.cend(); ++m) {
        folders << m.key().left(m.key().lastIndexOf('/'));
        // Three slashes, as in demo/x/y/z, mean a folder inside a subfolder of the demo.
        nested = nested || m.key().count('/') >= 3;
        int speedVariants = 0;
        for (const QByteArray &v : m.value()) {
            markedDefault = markedDefault || v.startsWith(' ');
            bool number = false;
            // Trimmed so that a variant marked by a leading space, such as " 90", still counts as
            // a number.
            v.trimmed().toInt(&number);
            speedVariants += number ? 1 : 0;
        }
        speeds = speeds || speedVariants >= 2;
        plainBesideVariants =
            plainBesideVariants || (m.value().contains(QByteArray()) && m.value().size() >= 2);
    }
    // One music anywhere in the library is enough for each of the flags below.
    QVERIFY(folders.size() >= 2);
    QVERIFY(nested);
    QVERIFY(markedDefault);
    QVERIFY(plainBesideVariants);
    QVERIFY(speeds);

    // Each cue file belongs to a WAV, and every caption of it falls due before the music ends.
    int cueFiles = 0;
    for (const QByteArray &file : tree.files()) {
        if (!file.endsWith(".txt"))
            continue;
        ++cueFiles;
        const QByteArray base = file.chopped(4);
        QVERIFY2(lengthMs.contains(base), file.constData());
        Charge_textes(file);
        QVERIFY(Textes_charges);
        QVERIFY(Nombre_textes >= 4);
        // Runs one round fewer than Nombre_textes, so a count of 4 checks three captions, each
        // made current by Texte_suivant() in turn.
        for (int i = 1; i < Nombre_textes; ++i) {
            QVERIFY2(Temps_texte < lengthMs[base], Texte.constData());
            QVERIFY(!Texte.isEmpty());
            QVERIFY(!Toolkit::decodeText(Texte).contains(QChar::ReplacementCharacter));
            Texte_suivant();
        }
    }
    QVERIFY(cueFiles >= 3);
    // Every cue file has its own WAV, so this means that some music has no captions.
    QVERIFY(cueFiles < wavs);
}

void tst_DemoLibrary::rewrite()
{
    TreeFixture tree;
    QVERIFY(tree.isValid());
    QCOMPARE(generate("music/demo/"), 0);
    QMap<QByteArray, QByteArray> first = outside(tree, "none");
    // A foreign file inside a generated folder must neither be touched nor make the second run
    // refuse.
    tree.add("music/demo/Valses/Mine.wav", "mine");
    QCOMPARE(generate("music/demo/"), 0);
    first.insert("music/demo/Valses/Mine.wav", "mine");
    QCOMPARE(outside(tree, "none"), first);
}

void tst_DemoLibrary::refusals_data()
{
    QTest::addColumn<QByteArray>("change"); // done to an earlier demo
    QTest::newRow("folder with other files") << QByteArray("other files");
    QTest::newRow("a file, not a folder") << QByteArray("file");
    QTest::newRow("demo folder linked to elsewhere") << QByteArray("folder link");
    QTest::newRow("demo file linked to elsewhere") << QByteArray("file link");
    QTest::newRow("demo file with a second name") << QByteArray("hard link");
}

// Nothing outside the demo folder is ever written.
void tst_DemoLibrary::refusals()
{
    QFETCH(QByteArray, change);
    TreeFixture tree;
    QVERIFY(tree.isValid());
    // The targets for the links below. Their contents are known, so writing through a link would
    // show.
    tree.add("elsewhere/Valse.wav", "not a demo");
    tree.add("elsewhere.wav", "not a demo");
    if (change == "other files") {
        tree.add("demo/Notes.txt", "mine");
    } else if (change == "file") {
        tree.add("demo", "mine");
    } else {
        QCOMPARE(generate("demo"), 0);
        const QByteArray file = "demo/Tangos/Milonga.wav";
        if (change == "folder link") {
            QVERIFY(QDir("demo/Valses").removeRecursively());
            // A symbolic link's target is resolved from the link's own folder, hence ../ here and
            // ../../ from demo/Tangos; link() below takes both paths from the current folder.
            QCOMPARE(::symlink("../elsewhere", "demo/Valses"), 0);
        } else if (change == "file link") {
            tree.remove(file);
            QCOMPARE(::symlink("../../elsewhere.wav", file.constData()), 0);
        } else {
            tree.remove(file);
            // Both names now share one file, so rewriting the demo's name in place would change
            // elsewhere.wav too.
            QCOMPARE(::link("elsewhere.wav", file.constData()), 0);
        }
    }
    // With the slash, a plain file named demo stays in the snapshot, so the "file" row also checks
    // that it is left alone.
    const QMap<QByteArray, QByteArray> before = outside(tree, "demo/");
    const QByteArray notes = tree.contents("demo/Notes.txt");

    // 1 is the tool's own refusal; a crash or a timeout would give -1 and fail here.
    QCOMPARE(generate("demo"), 1);
    QCOMPARE(outside(tree, "demo/"), before);
    QCOMPARE(tree.contents("demo/Notes.txt"), notes);
    QCOMPARE(tree.contents("elsewhere.wav"), QByteArray("not a demo"));
}

QTEST_GUILESS_MAIN(tst_DemoLibrary)
#include "tst_demolibrary.moc"
