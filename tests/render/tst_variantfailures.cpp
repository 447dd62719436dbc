// SPDX-License-Identifier: GPL-3.0-or-later
// Speed variants from sources and into folders that are not as expected: a clear reason, and no
// file left behind, replaced or changed.
#include "render/jobs.h"
#include "render/newfile.h"

#include "fixture.h"
#include "lockedfolder.h"
#include "renameplace.h"
#include "sound.h"
#include "treelisting.h"
#include "wavfile.h"

#include <QFile>
#include <QTest>

#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using Render::Problem;

namespace {

std::atomic<bool> never{false};

double tone(int64_t frame, int)
{
    return 0.4 * std::sin(double(frame) * 0.06);
}

bool writeTone(const QByteArray &path, int frames, int rate = 22050, int channels = 1)
{
    return writeWav(path, WavSpec{frames, rate, channels, SF_FORMAT_WAV | SF_FORMAT_PCM_16}, tone);
}

bool makeFile(const QByteArray &path, const QByteArray &contents)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::WriteOnly) && f.write(contents) == contents.size();
}

QByteArray contentsOf(const QByteArray &path)
{
    return fileContents(path).value_or("(none)");
}

// How a row's source is made.
enum class Source {
    Text,
    Empty,
    HeaderOnly,
    CutInData,
    Fifo,
    Folder,
    Missing,
    NoFrames,
    OneFrame,
    Good
};

bool makeSource(Source kind, const QByteArray &path)
{
    switch (kind) {
    case Source::Text:
        return makeFile(path, "0 Bonjour\n80 Un, deux, trois\n");
    case Source::Empty:
        return makeFile(path, QByteArray());
    case Source::HeaderOnly:
    case Source::CutInData: {
        if (!writeTone("whole.wav", 22050))
            return false;
        const QByteArray whole = contentsOf("whole.wav");
        ::unlink("whole.wav");
        // The header says one second; a quarter of it is there.
        return makeFile(path, whole.left(kind == Source::HeaderOnly ? 30 : 44 + 11025));
    }
    case Source::Fifo:
        return ::mkfifo(path.constData(), 0644) == 0;
    case Source::Folder:
        return ::mkdir(path.constData(), 0755) == 0;
    case Source::Missing:
        return true;
    case Source::NoFrames:
        return writeTone(path, 0);
    case Source::OneFrame:
        return writeTone(path, 1);
    case Source::Good:
        return writeTone(path, 22050);
    }
    return false;
}

// What folder holds, byte for byte, for the comparison before and after; a fifo only by its
// name (reading it would wait for a writer).
QMap<QByteArray, QByteArray> snapshot(const QByteArray &folder)
{
    QMap<QByteArray, QByteArray> out;
    DIR *dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir)
        return out;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (::lstat((folder + name).constData(), &st) != 0)
            continue;
        out.insert(name,
                   S_ISREG(st.st_mode) ? contentsOf(folder + name)
                                       : "mode " + QByteArray::number(st.st_mode, 8));
    }
    ::closedir(dir);
    return out;
}

} // namespace

class tst_VariantFailures : public QObject
{
    Q_OBJECT

private slots:
    void badSources_data();
    void badSources();
    void names_data();
    void names();
    void takenNames_data();
    void takenNames();
    void readOnlyFolder();
    void withoutNoReplaceRename_data();
    void withoutNoReplaceRename();
    void fullDisk();
    void cancel_data();
    void cancel();
    void staleTemporaries();
};

void tst_VariantFailures::badSources_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("message");
    QTest::newRow("not audio") << int(Source::Text) << 80 << int(Problem::SourceNotAudio)
                               << "« Valse.wav » n'est pas un fichier son que Velmaro sait lire.";
    QTest::newRow("empty") << int(Source::Empty) << 80 << int(Problem::SourceNotAudio)
                           << "« Valse.wav » n'est pas un fichier son que Velmaro sait lire.";
    QTest::newRow("cut in its header")
        << int(Source::HeaderOnly) << 80 << int(Problem::SourceNotAudio)
        << "« Valse.wav » n'est pas un fichier son que Velmaro sait lire.";
    QTest::newRow("fifo") << int(Source::Fifo) << 80 << int(Problem::SourceNotRegular)
                          << "« Valse.wav » n'est pas un fichier ordinaire.";
    QTest::newRow("folder") << int(Source::Folder) << 80 << int(Problem::SourceNotRegular)
                            << "« Valse.wav » n'est pas un fichier ordinaire.";
    QTest::newRow("missing") << int(Source::Missing) << 80 << int(Problem::SourceUnreadable)
                             << "Impossible de lire « Valse.wav » : il n'existe pas.";
    QTest::newRow("no frames") << int(Source::NoFrames) << 80 << int(Problem::SourceEmpty)
                               << "« Valse.wav » ne contient aucun son.";
    QTest::newRow("tempo too slow") << int(Source::Good) << 24 << int(Problem::TempoOutOfRange)
                                    << "Le tempo doit être compris entre 25 et 400 %.";
    QTest::newRow("tempo too fast") << int(Source::Good) << 401 << int(Problem::TempoOutOfRange)
                                    << "Le tempo doit être compris entre 25 et 400 %.";
}

void tst_VariantFailures::badSources()
{
    QFETCH(int, source);
    QFETCH(int, percent);
    QFETCH(int, problem);
    QFETCH(QString, message);
    TreeFixture tree;
    QVERIFY(makeSource(Source(source), "Valse.wav"));
    const auto before = snapshot("");
    const Render::Failure f = Render::renderVariant("Valse.wav", "Valse_v.wav", percent, never, {});
    QCOMPARE(int(f.problem), problem);
    QCOMPARE(Render::frenchMessage(f), message);
    QVERIFY(!Render::englishReason(f).isEmpty());
    QCOMPARE(snapshot(""), before);
}

void tst_VariantFailures::names_data()
{
    // Sources that work, and where the variant goes.
    QTest::addColumn<int>("source");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("frames"); // at 80 %, within a block
    QTest::newRow("one frame") << int(Source::OneFrame) << QByteArray("Valse.wav")
                               << QByteArray("Valse_80.wav") << 1;
    QTest::newRow("cut in its data, what is there")
        << int(Source::CutInData) << QByteArray("Valse.wav") << QByteArray("Valse_80.wav") << 6890;
    QTest::newRow("Windows-1252 name")
        << int(Source::Good) << QByteArray("Caf\xe9 cr\xe8me_100.wav")
        << QByteArray("Caf\xe9 cr\xe8me_80.wav") << 27563;
    QTest::newRow("blanks and a marked default")
        << int(Source::Good) << QByteArray("Valse lente_ 100.wav")
        << QByteArray("Valse lente_80.wav") << 27563;
}

void tst_VariantFailures::names()
{
    QFETCH(int, source);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, target);
    QFETCH(int, frames);
    TreeFixture tree;
    QVERIFY(makeSource(Source(source), name));
    const QByteArray original = contentsOf(name);
    const Render::Failure f = Render::renderVariant(name, target, 80, never, {});
    QVERIFY2(f.ok(), Render::englishReason(f).constData());
    QCOMPARE(snapshot("").keys(), QByteArrayList({name, target}));
    const Sound out = Sound::read(target);
    QVERIFY(out.ok);
    QVERIFY2(std::abs(out.frames - frames) <= 1024, QByteArray::number(out.frames).constData());
    // The source is only read.
    QCOMPARE(contentsOf(name), original);
}

void tst_VariantFailures::takenNames_data()
{
    QTest::addColumn<QByteArrayList>("existing"); // files there before, beside Valse_100.wav
    QTest::addColumn<int>("problem");
    QTest::addColumn<QByteArrayList>("made"); // files the render adds
    QTest::newRow("the variant's name")
        << QByteArrayList{"Valse_80.wav"} << int(Problem::TargetExists) << QByteArrayList{};
    QTest::newRow("a link that points nowhere")
        << QByteArrayList{"@Valse_80.wav"} << int(Problem::TargetExists) << QByteArrayList{};
    QTest::newRow("the cue file's name, the source having one")
        << QByteArrayList{"Valse_100.txt", "Valse_80.txt"} << int(Problem::CueTargetExists)
        << QByteArrayList{"Valse_80.wav"};
}

void tst_VariantFailures::takenNames()
{
    QFETCH(QByteArrayList, existing);
    QFETCH(int, problem);
    QFETCH(QByteArrayList, made);
    TreeFixture tree;
    QVERIFY(writeTone("Valse_100.wav", 11025));
    for (const QByteArray &e : existing) {
        if (e.startsWith('@'))
            QVERIFY(::symlink("nowhere", e.mid(1).constData()) == 0);
        else
            QVERIFY(makeFile(e, "old " + e));
    }
    const auto before = snapshot("");
    const Render::Failure f = Render::renderVariant("Valse_100.wav", "Valse_80.wav", 80, never, {});
    QCOMPARE(int(f.problem), problem);
    QVERIFY(Render::frenchMessage(f).contains(QStringLiteral("existe déjà")));
    auto after = snapshot("");
    for (const QByteArray &m : made)
        QVERIFY(after.remove(m) == 1);
    // Nothing replaced, nothing else made.
    QCOMPARE(after, before);
}

void tst_VariantFailures::readOnlyFolder()
{
    TreeFixture tree({"Valses/", "Sources/"});
    QVERIFY(writeTone("Sources/Valse.wav", 11025));
    LockedFolder locked("Valses", LockedFolder::ReadOnly);
    if (!locked.isLocked())
        QSKIP("this file system cannot lock a folder against root");
    const Render::Failure f =
        Render::renderVariant("Sources/Valse.wav", "Valses/Valse_80.wav", 80, never, {});
    QCOMPARE(int(f.problem), int(Problem::FolderUnwritable));
    QVERIFY2(Render::frenchMessage(f).startsWith(
                 QStringLiteral("Impossible d'écrire dans le dossier « Valses/ » : ")),
             qPrintable(Render::frenchMessage(f)));
    QCOMPARE(snapshot("Valses/").keys(), QByteArrayList());
}

void tst_VariantFailures::withoutNoReplaceRename_data()
{
    QTest::addColumn<bool>("taken");
    QTest::newRow("a free name") << false;
    QTest::newRow("a taken name") << true;
}

void tst_VariantFailures::withoutNoReplaceRename()
{
    QFETCH(bool, taken);
    Place place(Way::Fuse);
    if (const QByteArray why = place.whyNot(); !why.isEmpty())
        QSKIP(why.constData());
    const QByteArray base = place.base();
    QVERIFY(writeTone(base + "Valse.wav", 11025));
    QVERIFY(makeFile(base + "Valse.txt", "10 Un\n"));
    const QByteArray target = base + "Valse_80.wav";
    // Taken between the name's check and the end of the render: the rename must still refuse.
    const Render::Failure f =
        Render::renderVariant(base + "Valse.wav", target, 80, never, [&](double fraction) {
            if (taken && fraction > 0.95 && !QFile::exists(QFile::decodeName(target)))
                makeFile(target, "old");
        });
    if (taken) {
        QCOMPARE(int(f.problem), int(Problem::TargetExists));
        QCOMPARE(contentsOf(target), QByteArray("old"));
        QCOMPARE(snapshot(base).keys(), QByteArrayList({"Valse.txt", "Valse.wav", "Valse_80.wav"}));
    } else {
        QVERIFY2(f.ok(), Render::englishReason(f).constData());
        QCOMPARE(snapshot(base).keys(),
                 QByteArrayList({"Valse.txt", "Valse.wav", "Valse_80.txt", "Valse_80.wav"}));
        QCOMPARE(contentsOf(base + "Valse_80.txt"), QByteArray("13 Un\n"));
        QVERIFY(Sound::read(target).ok);
    }
}

void tst_VariantFailures::fullDisk()
{
    TreeFixture tree({"Petit/"});
    // Two seconds of stereo at 44.1 kHz is 350 kB; its variant at 25 % does not fit in 1 MB.
    QVERIFY(writeTone("Valse.wav", 88200, 44100, 2));
    const QByteArray small = tree.root() + "/Petit";
    if (::mount("tmpfs", small.constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("cannot mount a small tmpfs here (not root, or no mount rights)");
    struct Unmount
    {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{small};
    const Render::Failure f =
        Render::renderVariant("Valse.wav", "Petit/Valse_25.wav", 25, never, {});
    QCOMPARE(int(f.problem), int(Problem::DiskFull));
    QCOMPARE(Render::frenchMessage(f),
             QStringLiteral("« Petit/Valse_25.wav » n'a pas été fait : le disque est plein."));
    QCOMPARE(snapshot("Petit/").keys(), QByteArrayList());
}

void tst_VariantFailures::cancel_data()
{
    QTest::addColumn<double>("at"); // the fraction done when the cancel comes
    QTest::newRow("before anything") << 0.0;
    QTest::newRow("while stretching") << 0.5;
    QTest::newRow("while writing") << 0.985;
}

void tst_VariantFailures::cancel()
{
    QFETCH(double, at);
    TreeFixture tree;
    QVERIFY(writeTone("Valse.wav", 44100));
    QVERIFY(makeFile("Valse.txt", "10 Un\n"));
    std::atomic<bool> cancelled{at == 0.0};
    const Render::Failure f =
        Render::renderVariant("Valse.wav", "Valse_80.wav", 80, cancelled, [&](double fraction) {
            if (fraction >= at)
                cancelled = true;
        });
    QCOMPARE(int(f.problem), int(Problem::Cancelled));
    QCOMPARE(snapshot("").keys(), QByteArrayList({"Valse.txt", "Valse.wav"}));
}

void tst_VariantFailures::staleTemporaries()
{
    TreeFixture tree;
    QVERIFY(writeTone("Valse.wav", 11025));
    // Left by a process killed an hour ago, and one that a writer holds right now.
    QVERIFY(makeFile(".velmaro-old.part", "half"));
    const utimbuf hourAgo{::time(nullptr) - 3600, ::time(nullptr) - 3600};
    QVERIFY(::utime(".velmaro-old.part", &hourAgo) == 0);
    QVERIFY(makeFile(".velmaro-held.part", "busy"));
    QVERIFY(::utime(".velmaro-held.part", &hourAgo) == 0);
    const int held = ::open(".velmaro-held.part", O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
    // Another program's hidden file is no business of ours.
    QVERIFY(makeFile(".autre.part", "x"));
    QVERIFY(::utime(".autre.part", &hourAgo) == 0);

    QVERIFY(Render::renderVariant("Valse.wav", "Valse_80.wav", 80, never, {}).ok());
    ::close(held);
    QCOMPARE(snapshot("").keys(),
             QByteArrayList({".autre.part", ".velmaro-held.part", "Valse.wav", "Valse_80.wav"}));
}

QTEST_GUILESS_MAIN(tst_VariantFailures)
#include "tst_variantfailures.moc"
