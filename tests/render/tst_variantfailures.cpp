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
#include "unreadable.h"
#include "wavfile.h"

#include <QFile>
#include <QTest>

#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

using Render::Problem;

namespace {

// Drives renderVariant, and importFile for the channel limit, into failures and edge cases:
// unusable sources, taken names, locked or full folders, unreadable cue files, limits and cancels.
// A test builds its files in a fresh place, renders, then checks the problem returned, often its
// French message, and what the folder holds. Many compare a snapshot taken before the render with
// one taken after, which shows a leftover, a replaced file or a changed source alike. Cases that
// need rights or a file system the machine may lack are skipped. This flag stays false for the
// renders that are not to be cancelled.
std::atomic<bool> never{false};

// A sine at 0.4 of full scale, far from clipping. The channel is ignored, so the channels of a
// stereo file are the same.
double tone(int64_t frame, int)
{
    return 0.4 * std::sin(double(frame) * 0.06);
}

bool writeTone(const QByteArray &path, int frames, int rate = 22050, int channels = 1)
{
    return writeWav(path, WavSpec{frames, rate, channels, SF_FORMAT_WAV | SF_FORMAT_PCM_16}, tone);
}

// True only if the whole contents were taken by the write. The name goes through decodeName
// because these paths are raw bytes.
bool makeFile(const QByteArray &path, const QByteArray &contents)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::WriteOnly) && f.write(contents) == contents.size();
}

// A file that cannot be read gives "(none)", so in a snapshot or a comparison it does not pass for
// an empty one.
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

// Makes the file, or the thing in its place, that a row names. True means that the source is as
// asked, which for a missing one takes no work.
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
        // The whole file is read into memory and then removed, so that the source alone is in the
        // folder when a test takes its snapshot.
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
    // Reached only for a value that is none of the enumerators, since the rows pass the kind as an
    // int and cast it back.
    return false;
}

// What folder holds, byte for byte, for the comparison before and after; a fifo only by its
// name (reading it would wait for a writer).
QMap<QByteArray, QByteArray> snapshot(const QByteArray &folder)
{
    // QMap keeps its keys sorted, so the name lists that tests compare with keys() must be in byte
    // order: "Valse.wav" comes before "Valse_80.wav" because a point sorts before an underscore.
    QMap<QByteArray, QByteArray> out;
    // An empty name means the current folder. Another folder must be given with its final slash,
    // because entry names are appended to it directly.
    DIR *dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    // A folder that cannot be opened gives the same empty map as a folder without files.
    if (!dir)
        return out;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        // lstat looks at a link itself. With stat, a link that points nowhere would fail and drop
        // out of the snapshot.
        struct stat st;
        if (::lstat((folder + name).constData(), &st) != 0)
            continue;
        // The mode in octal includes the type bits, so a fifo, a folder and a link cannot be taken
        // for one another.
        out.insert(name,
                   S_ISREG(st.st_mode) ? contentsOf(folder + name)
                                       : "mode " + QByteArray::number(st.st_mode, 8));
    }
    ::closedir(dir);
    return out;
}

// A 1 MB tmpfs mounted on a folder while it lives: a disk that fills up.
class SmallDisk
{
public:
    // Mounting needs rights that a test run may not have. The result is kept so that the test can
    // skip and the destructor knows whether there is something to undo.
    explicit SmallDisk(const QByteArray &folder)
        : m_folder(folder)
        , m_mounted(::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=1m") == 0)
    {
    }
    // MNT_DETACH takes the mount out of the tree at once, even if something there is still in use.
    // In the tests the disk is declared after the fixture, so it is unmounted before the fixture
    // is destroyed.
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    // Not copyable, because the destructor of a copy would unmount the folder a second time.
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted;
};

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
    void fullDiskAtEveryPage();
    void cueFiles_data();
    void cueFiles();
    void shortSources_data();
    void shortSources();
    void formatLimits_data();
    void formatLimits();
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
    // 24 and 401 are one step outside the range of 25 to 400. The source is good, so the tempo is
    // the one thing to refuse.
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
    // Taken after the source is made and before the render, so the later comparison covers the
    // source as well as files added.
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
    // The 11025 data bytes left are 5512 whole 16-bit frames and half of another. At 80 % that
    // makes 5512 / 0.8 = 6890 frames.
    QTest::newRow("cut in its data, what is there")
        << int(Source::CutInData) << QByteArray("Valse.wav") << QByteArray("Valse_80.wav") << 6890;
    // 22050 frames at 80 % are 27562.5, given here as 27563. The names hold bytes that are not
    // valid UTF-8 and must reach the disk unchanged.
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
    // Exactly the source and the variant, in sorted order. A new row needs a source name that
    // sorts before its target.
    QCOMPARE(snapshot("").keys(), QByteArrayList({name, target}));
    const Sound out = Sound::read(target);
    QVERIFY(out.ok);
    // The length may be off by up to 1024 frames either way.
    QVERIFY2(std::abs(out.frames - frames) <= 1024, QByteArray::number(out.frames).constData());
    // The source is only read.
    QCOMPARE(contentsOf(name), original);
}

void tst_VariantFailures::takenNames_data()
{
    // A leading @ asks for a symbolic link that points nowhere instead of a file.
    QTest::addColumn<QByteArrayList>("existing"); // files there before, beside Valse_100.wav
    QTest::addColumn<int>("problem");
    QTest::addColumn<QByteArrayList>("made"); // files the render adds
    QTest::newRow("the variant's name")
        << QByteArrayList{"Valse_80.wav"} << int(Problem::TargetExists) << QByteArrayList{};
    // A test for existence that follows links would call this name free, yet the link occupies it
    // and must stay.
    QTest::newRow("a link that points nowhere")
        << QByteArrayList{"@Valse_80.wav"} << int(Problem::TargetExists) << QByteArrayList{};
    // A variant is made with its cue file or not at all.
    QTest::newRow("the cue file's name, the source having one")
        << QByteArrayList{"Valse_100.txt", "Valse_80.txt"} << int(Problem::CueTargetExists)
        << QByteArrayList{};
}

void tst_VariantFailures::takenNames()
{
    QFETCH(QByteArrayList, existing);
    QFETCH(int, problem);
    QFETCH(QByteArrayList, made);
    TreeFixture tree;
    QVERIFY(writeTone("Valse_100.wav", 11025));
    // An ordinary file gets "old " and its own name as contents. Valse_100.txt is therefore just a
    // cue text without times, enough to make the render want a cue target.
    for (const QByteArray &e : existing) {
        if (e.startsWith('@'))
            QVERIFY(::symlink("nowhere", e.mid(1).constData()) == 0);
        else
            QVERIFY(makeFile(e, "old " + e));
    }
    const auto before = snapshot("");
    const Render::Failure f = Render::renderVariant("Valse_100.wav", "Valse_80.wav", 80, never, {});
    QCOMPARE(int(f.problem), problem);
    // Both problems, the taken WAV name and the taken cue name, must say that the file already
    // exists.
    QVERIFY(Render::frenchMessage(f).contains(QStringLiteral("existe déjà")));
    auto after = snapshot("");
    for (const QByteArray &m : made)
        QVERIFY(after.remove(m) == 1);
    // Nothing replaced, nothing else made.
    QCOMPARE(after, before);
}

// The source lies in a folder of its own, so that locking the target's folder leaves it readable
// and the refusal can come from the target alone.
void tst_VariantFailures::readOnlyFolder()
{
    TreeFixture tree({"Valses/", "Sources/"});
    QVERIFY(writeTone("Sources/Valse.wav", 11025));
    LockedFolder locked("Valses", LockedFolder::ReadOnly);
    // Ordinary permission bits do not stop root, so the lock may have no effect; without it the
    // render would simply succeed.
    if (!locked.isLocked())
        QSKIP("this file system cannot lock a folder against root");
    const Render::Failure f =
        Render::renderVariant("Sources/Valse.wav", "Valses/Valse_80.wav", 80, never, {});
    QCOMPARE(int(f.problem), int(Problem::FolderUnwritable));
    // Only the start is compared, since the text after the colon is the reason for the failure.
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

// Renders on a FUSE file system, where the final rename cannot count on the system's own refusal
// to replace a file. A free name must still work and a taken one must still be kept.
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
            // The file is made from inside the render, near its end, so the name was free when the
            // render began. The check for existence keeps later progress calls from writing it
            // again.
            if (taken && fraction > 0.95 && !QFile::exists(QFile::decodeName(target)))
                makeFile(target, "old");
        });
    if (taken) {
        QCOMPARE(int(f.problem), int(Problem::TargetExists));
        QCOMPARE(contentsOf(target), QByteArray("old"));
        // No Valse_80.txt in the list: when the WAV file's name is lost, the cue file must not
        // stay behind alone.
        QCOMPARE(snapshot(base).keys(), QByteArrayList({"Valse.txt", "Valse.wav", "Valse_80.wav"}));
    } else {
        QVERIFY2(f.ok(), Render::englishReason(f).constData());
        QCOMPARE(snapshot(base).keys(),
                 QByteArrayList({"Valse.txt", "Valse.wav", "Valse_80.txt", "Valse_80.wav"}));
        // 10 / 0.8 is 12.5, rounded up to 13.
        QCOMPARE(contentsOf(base + "Valse_80.txt"), QByteArray("13 Un\n"));
        QVERIFY(Sound::read(target).ok);
    }
}

void tst_VariantFailures::fullDisk()
{
    TreeFixture tree({"Petit/"});
    // Two seconds of stereo at 44.1 kHz is 350 kB; its variant at 25 % does not fit in 1 MB.
    QVERIFY(writeTone("Valse.wav", 88200, 44100, 2));
    // 88200 stereo frames of 16 bits are 352800 bytes, and four times that at 25 % is about 1.4
    // MB. The mount is given the full path, so its unmounting does not depend on the current
    // folder.
    const SmallDisk small(tree.root() + "/Petit");
    if (!small.isMounted())
        QSKIP("cannot mount a small tmpfs here (not root, or no mount rights)");
    const Render::Failure f =
        Render::renderVariant("Valse.wav", "Petit/Valse_25.wav", 25, never, {});
    QCOMPARE(int(f.problem), int(Problem::DiskFull));
    QCOMPARE(Render::frenchMessage(f),
             QStringLiteral("« Petit/Valse_25.wav » n'a pas été fait : le disque est plein."));
    // The partial file must be gone too, not just the final name absent.
    QCOMPARE(snapshot("Petit/").keys(), QByteArrayList());
}

// Free space from none to enough, a page at a time: each render makes the variant whole, its
// cue file with it, or nothing at all and says that the disk is full; once room is made, the
// same render goes through.
void tst_VariantFailures::fullDiskAtEveryPage()
{
    TreeFixture tree({"Petit/"});
    // Half a second of 8 kHz mono: its variant at 50 % spools 32 kB and writes 16 kB.
    QVERIFY(writeTone("Valse.wav", 4000, 8000));
    QVERIFY(makeFile("Valse.txt", "10 Un\n20 Deux\n"));
    const SmallDisk small(tree.root() + "/Petit");
    if (!small.isMounted())
        QSKIP("cannot mount a small tmpfs here (not root, or no mount rights)");
    // Counts the space open to ordinary users, in bytes. A failed call gives -1, which makes the
    // filler negative and stops the test at the next check.
    auto freeBytes = [] {
        struct statvfs st;
        return ::statvfs("Petit", &st) == 0 ? qint64(st.f_bavail) * qint64(st.f_frsize) : -1;
    };
    const qint64 page = 4096;
    int made = 0, refused = 0;
    // 24 pages are 96 KiB, about twice the 48 kB that the spool and the variant need together, so
    // the sweep ends well beyond the point where the render fits.
    for (qint64 pages = 0; pages <= 24; ++pages) {
        // The filler takes up everything but the pages wanted: with 256 pages free and 3 wanted,
        // it is 253 pages long. This relies on the previous round having removed its own files.
        const qint64 filler = freeBytes() - pages * page;
        QVERIFY(filler >= 0);
        const int fd = ::open("Petit/filler", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        // posix_fallocate reserves real pages, where merely setting the length would make a sparse
        // file that takes no space. It returns the error number itself, so 0 is success.
        QCOMPARE(::posix_fallocate(fd, 0, filler), 0);
        ::close(fd);
        // Confirms that exactly the wanted pages are left, or the row would test another amount
        // than it says.
        QCOMPARE(freeBytes(), pages * page);

        const Render::Failure f =
            Render::renderVariant("Valse.wav", "Petit/Valse_50.wav", 50, never, {});
        auto files = snapshot("Petit/");
        files.remove("filler");
        // Goes with the checks below, so that a failure names the page count, the reason and the
        // files found.
        const QByteArray row = "with " + QByteArray::number(pages)
            + " pages free: " + Render::englishReason(f) + " " + files.keys().join(',');
        if (f.ok()) {
            ++made;
            QVERIFY2(files.keys() == QByteArrayList({"Valse_50.txt", "Valse_50.wav"}),
                     row.constData());
            QCOMPARE(files.value("Valse_50.txt"), QByteArray("20 Un\n40 Deux\n"));
            // 4000 frames at 50 % are exactly 8000, so a variant cut short for lack of room cannot
            // pass as made.
            QCOMPARE(Sound::read("Petit/Valse_50.wav").frames, 8000);
        } else {
            ++refused;
            QVERIFY2(f.problem == Problem::DiskFull, row.constData());
            QCOMPARE(Render::frenchMessage(f),
                     QStringLiteral("« Petit/Valse_50.wav » n'a pas été fait : le disque est "
                                    "plein."));
            // Neither the variant, nor its cue file, nor a temporary may remain. A single one of
            // the two finished files would be a half-made variant.
            QVERIFY2(files.isEmpty(), row.constData());
            // With room made, the retry is not stopped by anything the failure left.
            QCOMPARE(::unlink("Petit/filler"), 0);
            const Render::Failure again =
                Render::renderVariant("Valse.wav", "Petit/Valse_50.wav", 50, never, {});
            QVERIFY2(again.ok(), Render::englishReason(again).constData());
        }
        // Either way a finished variant is here by now, from the first render or from the retry,
        // so both removals must succeed. They empty the disk for the next round. The filler's
        // removal after them is not checked, because the refused branch has already done it.
        QCOMPARE(::unlink("Petit/Valse_50.wav"), 0);
        QCOMPARE(::unlink("Petit/Valse_50.txt"), 0);
        ::unlink("Petit/filler");
    }
    // The pages went from too few to enough.
    QVERIFY(made > 0);
    // Without both outcomes the sweep would have missed the border between too little room and
    // enough, and would prove nothing about it.
    QVERIFY(refused > 0);
}

void tst_VariantFailures::cueFiles_data()
{
    QTest::addColumn<QByteArray>("how"); // what Valse.txt is
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("message");
    QTest::newRow("unreadable") << QByteArray("unreadable") << int(Problem::CueUnreadable)
                                << "Impossible de lire les textes « Valse.txt » : vous n'avez "
                                   "pas le droit de lire ce fichier. La variante n'a pas été "
                                   "faite.";
    QTest::newRow("a folder") << QByteArray("folder") << int(Problem::CueNotRegular)
                              << "Les textes « Valse.txt » ne sont pas un fichier ordinaire : la "
                                 "variante n'a pas été faite.";
    QTest::newRow("a fifo") << QByteArray("fifo") << int(Problem::CueNotRegular)
                            << "Les textes « Valse.txt » ne sont pas un fichier ordinaire : la "
                               "variante n'a pas été faite.";
    // Only a missing cue file means a variant without captions.
    QTest::newRow("a link to nothing") << QByteArray("dangling") << int(Problem::None) << QString();
}

// A cue file that is there but cannot be read stops the variant with the reason; nothing is
// made.
void tst_VariantFailures::cueFiles()
{
    QFETCH(QByteArray, how);
    QFETCH(int, problem);
    QFETCH(QString, message);
    TreeFixture tree;
    QVERIFY(writeTone("Valse.wav", 11025));
    if (how == "unreadable")
        QVERIFY(makeFile("Valse.txt", "10 Un\n"));
    else if (how == "folder")
        QCOMPARE(::mkdir("Valse.txt", 0755), 0);
    else if (how == "fifo")
        QCOMPARE(::mkfifo("Valse.txt", 0644), 0);
    else
        QCOMPARE(::symlink("nowhere.txt", "Valse.txt"), 0);
    const auto before = snapshot("");
    Render::Failure f;
    {
        // The optional lets the other rows run without locking a file. The block ends before the
        // second snapshot, which has to read the cue file again: still unreadable, it would be
        // recorded as "(none)" and differ from before.
        std::optional<UnreadableFile> unreadable;
        if (how == "unreadable") {
            unreadable.emplace("Valse.txt");
            // A process with root's rights may read the file whatever its mode, and the render
            // would then rightly succeed.
            if (!unreadable->isUnreadable())
                QSKIP("cannot make a file unreadable for this process here");
        }
        f = Render::renderVariant("Valse.wav", "Valse_80.wav", 80, never, {});
    }
    QCOMPARE(int(f.problem), problem);
    QCOMPARE(Render::frenchMessage(f), message);
    auto after = snapshot("");
    // Only the row with the dangling link gets here with success. Once the WAV file is taken out,
    // the equal snapshots show that no cue file was made for it.
    if (f.ok())
        QVERIFY(after.remove("Valse_80.wav") == 1);
    QCOMPARE(after, before);
}

// The border is a fifth of a second of source, whatever the tempo: at 22050 Hz that is 4410
// frames, so 4409 are refused. From there on the length is frames × 100 / percent, for example
// 4410 at 80 % gives 5512.5, written as 5513.
void tst_VariantFailures::shortSources_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("length"); // frames of the variant; 0: refused
    QTest::newRow("1 frame at 400 %") << 1 << 22050 << 400 << 0;
    QTest::newRow("1 frame at 80 %") << 1 << 22050 << 80 << 0;
    QTest::newRow("50 frames at 80 %") << 50 << 22050 << 80 << 0;
    QTest::newRow("200 frames at 400 %") << 200 << 22050 << 400 << 0;
    QTest::newRow("a frame less than a fifth of a second") << 4409 << 22050 << 80 << 0;
    QTest::newRow("a fifth of a second at 80 %") << 4410 << 22050 << 80 << 5513;
    QTest::newRow("a fifth of a second at 25 %") << 4410 << 22050 << 25 << 17640;
    QTest::newRow("a fifth of a second at 400 %, 8 kHz") << 1600 << 8000 << 400 << 400;
    // A fifth of a second at 192000 Hz is 38400 frames. Together with the 8 kHz row this shows
    // that the limit is a duration, not a number of frames.
    QTest::newRow("a fifth of a second at 400 %, 192 kHz") << 38400 << 192000 << 400 << 9600;
}

// A very short source gives a variant of its sound at the new length, or is refused as too
// short; never an empty file.
void tst_VariantFailures::shortSources()
{
    QFETCH(int, frames);
    QFETCH(int, rate);
    QFETCH(int, percent);
    QFETCH(int, length);
    TreeFixture tree;
    // Dividing by the rate keeps the tone at 2400 radians a second, about 382 Hz, in each row. A
    // fixed step per frame would change its pitch with the rate.
    QVERIFY(writeWav("Valse.wav", WavSpec{frames, rate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                     [rate](int64_t i, int) { return 0.4 * std::sin(double(i) * 2400.0 / rate); }));
    const Render::Failure f = Render::renderVariant("Valse.wav", "Valse_v.wav", percent, never, {});
    if (length == 0) {
        QCOMPARE(int(f.problem), int(Problem::SourceTooShort));
        QCOMPARE(Render::frenchMessage(f),
                 QStringLiteral("« Valse.wav » dure moins d'un cinquième de seconde : c'est trop "
                                "court pour en faire une variante."));
        QCOMPARE(snapshot("").keys(), QByteArrayList({"Valse.wav"}));
        return;
    }
    QVERIFY2(f.ok(), Render::englishReason(f).constData());
    const Sound in = Sound::read("Valse.wav");
    const Sound out = Sound::read("Valse_v.wav");
    QVERIFY(out.ok);
    // Two frames of slack, far tighter than the 1024 used for longer sources, since here such an
    // error could be more than the whole sound.
    QVERIFY2(std::abs(out.frames - length) <= 2, QByteArray::number(out.frames).constData());
    // The tone is there at its level, not a murmur of it (within 4.5 dB).
    const double level = rms(out.channel(0)) / rms(in.channel(0));
    QVERIFY2(level > 0.6 && level < 1.2, QByteArray::number(level).constData());
}

void tst_VariantFailures::formatLimits_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("message");
    const QString rates = QStringLiteral("« Valse.wav » n'a pas une fréquence d'échantillonnage de "
                                         "8000 à 192000 Hz : aucune variante n'en est faite.");
    QTest::newRow("384 kHz") << 384000 << 1 << int(Problem::RateOutOfRange) << rates;
    QTest::newRow("4 kHz") << 4000 << 1 << int(Problem::RateOutOfRange) << rates;
    // 33 is the first count beyond the limit of 32, and the next row goes far beyond it.
    QTest::newRow("33 channels")
        << 22050 << 33 << int(Problem::TooManyChannels)
        << QStringLiteral("« Valse.wav » a plus de 32 canaux : Velmaro ne le lit pas.");
    QTest::newRow("1024 channels")
        << 22050 << 1024 << int(Problem::TooManyChannels)
        << QStringLiteral("« Valse.wav » a plus de 32 canaux : Velmaro ne le lit pas.");
}

// Rates the engine does not take and more channels than the player plays are refused before
// any work, with the rule.
void tst_VariantFailures::formatLimits()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, problem);
    QFETCH(QString, message);
    TreeFixture tree;
    // 2000 frames are less than a fifth of a second in the rows at 22050 and 384000 Hz. The limits
    // must therefore be checked before the length, or those rows would be refused as too short.
    QVERIFY(writeWav("Valse.wav", WavSpec{2000, rate, channels, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                     [](int64_t i, int) { return 0.4 * std::sin(double(i) * 0.06); }));
    const Render::Failure f = Render::renderVariant("Valse.wav", "Valse_v.wav", 80, never, {});
    QCOMPARE(int(f.problem), problem);
    QCOMPARE(Render::frenchMessage(f), message);
    QCOMPARE(snapshot("").keys(), QByteArrayList({"Valse.wav"}));
    // An import must refuse too many channels with the same problem. The rows about the sample
    // rate have one channel and leave the import out, as their rule is about variants.
    if (channels > 1) {
        const Render::Failure imported = Render::importFile("Valse.wav", "Autre.wav", never, {});
        QCOMPARE(int(imported.problem), problem);
    }
}

void tst_VariantFailures::cancel_data()
{
    QTest::addColumn<double>("at"); // the fraction done when the cancel comes
    QTest::newRow("before anything") << 0.0;
    QTest::newRow("while stretching") << 0.5;
    // Late enough that the stretching is over and output is being written, so the cancel must also
    // clear away what is already on the disk.
    QTest::newRow("while writing") << 0.985;
}

void tst_VariantFailures::cancel()
{
    QFETCH(double, at);
    TreeFixture tree;
    QVERIFY(writeTone("Valse.wav", 44100));
    QVERIFY(makeFile("Valse.txt", "10 Un\n"));
    // For the first row the flag is set before the render starts, so the result does not depend on
    // a progress call at 0.
    std::atomic<bool> cancelled{at == 0.0};
    // The flag is raised from within the progress call, on reaching the fraction, which makes the
    // moment of the cancel repeatable without a second thread or a timer.
    const Render::Failure f =
        Render::renderVariant("Valse.wav", "Valse_80.wav", 80, cancelled, [&](double fraction) {
            if (fraction >= at)
                cancelled = true;
        });
    QCOMPARE(int(f.problem), int(Problem::Cancelled));
    // The list shows that the cue file is held back too, and that no temporary is left.
    QCOMPARE(snapshot("").keys(), QByteArrayList({"Valse.txt", "Valse.wav"}));
}

// A render also clears old temporary files from its folder. Age, name and lock decide together,
// and each of the three files tests a different combination.
void tst_VariantFailures::staleTemporaries()
{
    TreeFixture tree;
    QVERIFY(writeTone("Valse.wav", 11025));
    // Left by a process killed an hour ago, and one that a writer holds right now.
    QVERIFY(makeFile(".velmaro-old.part", "half"));
    // Sets the access and modification times an hour back. This has to follow the writing of the
    // file, which would set the time to now.
    const utimbuf hourAgo{::time(nullptr) - 3600, ::time(nullptr) - 3600};
    QVERIFY(::utime(".velmaro-old.part", &hourAgo) == 0);
    QVERIFY(makeFile(".velmaro-held.part", "busy"));
    // As old as the abandoned file, so the lock is the one thing that can save it.
    QVERIFY(::utime(".velmaro-held.part", &hourAgo) == 0);
    // An flock belongs to the open file, not to the process. The render opens the file anew and so
    // meets the lock, although it runs in the same process as its holder.
    const int held = ::open(".velmaro-held.part", O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
    // Another program's hidden file is no business of ours.
    QVERIFY(makeFile(".autre.part", "x"));
    QVERIFY(::utime(".autre.part", &hourAgo) == 0);

    // The lock must last through the render, so the descriptor is closed only afterwards.
    QVERIFY(Render::renderVariant("Valse.wav", "Valse_80.wav", 80, never, {}).ok());
    ::close(held);
    // The abandoned file is the one missing. The locked one and the other program's remain, with
    // the source and the new variant.
    QCOMPARE(snapshot("").keys(),
             QByteArrayList({".autre.part", ".velmaro-held.part", "Valse.wav", "Valse_80.wav"}));
}

QTEST_GUILESS_MAIN(tst_VariantFailures)
#include "tst_variantfailures.moc"
