// SPDX-License-Identifier: GPL-3.0-or-later
// The worker that reads the folders, the chosen WAV and its cue file off the window's thread:
// its listings searched as the disk is, each folder read once (the calls counted by the tests'
// FUSE file system, stallfs.h), a newer action superseding a pending one, the WAV's length read
// again only when its size or time changed, the beat file beside a WAV looked up, askers of
// several parts on one worker, and a folder that fails told in French.
#include "fsworker/asker.h"
#include "fsworker/failure.h"
#include "fsworker/worker.h"

#include "fixture.h"
#include "stallfs.h"
#include "wavfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace FsWorker;
using Toolkit::SearchEntry;
using Toolkit::SearchFilter;

Q_DECLARE_METATYPE(SearchFilter)

namespace {

// What a search returns, sorted, folders with their "/".
template<typename Search> QByteArrayList found(Search &search)
{
    QByteArrayList names;
    SearchEntry entry;
    while (search.next(entry))
        names.append(entry.name + (entry.isFolder ? "/" : ""));
    return names;
}

// The files the share has opened so far.
long opens(StallFs &fs)
{
    const QByteArrayList words = fs.callKinds().split(' ');
    const qsizetype at = words.indexOf("open");
    return at >= 0 && at + 1 < words.size() ? words[at + 1].toLong() : -1;
}

QByteArrayList sorted(QByteArrayList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// A folder of a music with three variants, its cue file, hidden and system entries, a folder
// named like a WAV and links, below the working directory.
const QByteArrayList Valses = {
    "Valses/Valse.wav",    "Valses/Valse_lent.wav", "Valses/valse_VIF.WAV", "Valses/Valse_ 90.wav",
    "Valses/Valse.txt",    "Valses/.cachee.wav",    "Valses/Tango_1.wav",   "Valses/Anciennes/",
    "Valses/dossier.wav/", "Valses/.cache/"};

// The WAV at path as the rows change it: "size" written anew twice as long, "time" only touched
// (its modification time moved on), anything else left alone.
bool changeWav(const QByteArray &path, const QByteArray &change)
{
    if (change == "size")
        return writeWav(path, WavSpec{16000, 8000, 1}, [](int64_t, int) { return 0.; });
    if (change == "time") {
        const timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 100, 0}};
        return ::utimensat(AT_FDCWD, path.constData(), later, 0) == 0;
    }
    return true;
}

} // namespace

class TestFsWorker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void searchesAsTheDisk_data();
    void searchesAsTheDisk();
    void readsEachFolderOnce_data();
    void readsEachFolderOnce();
    void answersAtOnceOnALocalDisk();
    void newerSupersedesPending();
    void lengthReadAgainOnlyWhenChanged_data();
    void lengthReadAgainOnlyWhenChanged();
    void playTakesThePreparedWav_data();
    void playTakesThePreparedWav();
    void failureTexts_data();
    void failureTexts();
    void failingFolderTold_data();
    void failingFolderTold();
    void beatFileLookedUp_data();
    void beatFileLookedUp();
    void askersShareOneWorker();
    void droppedWhenNeverApplied_data();
    void droppedWhenNeverApplied();

private:
    bool mounted();

    QTemporaryDir m_folder;
    QByteArray m_source, m_mount;
    std::unique_ptr<StallFs> m_fs;
};

void TestFsWorker::initTestCase()
{
    const QByteArray root = QFile::encodeName(m_folder.path());
    m_source = root + "/share";
    m_mount = root + "/mnt";
    QVERIFY(QDir().mkpath(QFile::decodeName(m_mount)));
    // A school's share: Ecole holds 20 sub-folders of two pieces and one sub-folder each.
    for (int i = 0; i < 20; ++i) {
        const QByteArray sub = m_source + "/Ecole/Cours" + QByteArray::number(i);
        QVERIFY(QDir().mkpath(QFile::decodeName(sub + "/Anciennes")));
        for (const char *piece : {"/Valse.wav", "/Tango.wav"})
            QVERIFY(writeWav(sub + piece, WavSpec{800, 8000, 1}, [](int64_t, int) { return 0.; }));
    }
    QVERIFY(writeWav(m_source + "/Ecole/Valse.wav", WavSpec{8000, 8000, 1},
                     [](int64_t, int) { return 0.; }));
    m_fs = std::make_unique<StallFs>(m_source, m_mount);
}

void TestFsWorker::cleanupTestCase()
{
    m_fs.reset();
}

void TestFsWorker::cleanup()
{
    if (m_fs && m_fs->isMounted()) {
        m_fs->release();
        m_fs->fail(0);
        m_fs->delay(0);
        m_fs->giveTypes(true);
    }
}

bool TestFsWorker::mounted()
{
    if (!m_fs->isMounted())
        qWarning("no test file system here: %s", m_fs->whyNot().constData());
    return m_fs->isMounted();
}

void TestFsWorker::searchesAsTheDisk_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<SearchFilter>("filter");
    QTest::addColumn<int>("needs");
    QTest::addColumn<QByteArrayList>("expected");

    const QByteArrayList musics = {"Tango_1.wav", "Valse.wav", "Valse_ 90.wav", "Valse_lent.wav",
                                   "valse_VIF.WAV"};
    QTest::newRow("the musics") << QByteArray("*.wav") << SearchFilter::FilesOnly << int(NeedWavs)
                                << musics;
    QTest::newRow("the plain file") << QByteArray("Valse.wav") << SearchFilter::FilesOnly
                                    << int(NeedWavs) << QByteArrayList{"Valse.wav"};
    QTest::newRow("the variants, the name's letter case kept")
        << QByteArray("Valse_*.wav") << SearchFilter::FilesOnly << int(NeedWavs)
        << QByteArrayList{"Valse_ 90.wav", "Valse_lent.wav"};
    QTest::newRow("the sub-folders and files, nothing hidden")
        << QByteArray("*.*") << SearchFilter::FoldersAndFiles << int(NeedFolders)
        << QByteArrayList{"Anciennes/",    "Tango_1.wav",    "Valse.txt",    "Valse.wav",
                          "Valse_ 90.wav", "Valse_lent.wav", "dossier.wav/", "valse_VIF.WAV"};
}

// A search of a listing read by the worker returns what the same search of the disk returns,
// in the same order; on a file system that gives no entry types too.
void TestFsWorker::searchesAsTheDisk()
{
    QFETCH(QByteArray, pattern);
    QFETCH(SearchFilter, filter);
    QFETCH(int, needs);
    QFETCH(QByteArrayList, expected);

    TreeFixture tree(Valses);
    for (bool onShare : {false, true}) {
        QByteArray folder = "Valses/";
        std::optional<StallFs> share;
        if (onShare) {
            const QByteArray mount = tree.root() + "/mnt";
            QVERIFY(QDir().mkpath(QFile::decodeName(mount)));
            share.emplace(tree.root(), mount);
            if (!share->isMounted())
                break;
            share->giveTypes(false);
            folder = "mnt/Valses/";
        }
        Snapshot snapshot;
        snapshot.listings.insert(folder, readListing(AT_FDCWD, folder, folder, needs));
        Toolkit::FileSearch disk(folder + pattern, filter);
        const QByteArrayList fromDisk = found(disk);
        Applying applying(snapshot);
        FolderSearch search(folder + pattern, filter);
        QVERIFY(search.listing());
        const QByteArrayList fromListing = found(search);
        QCOMPARE(fromListing, fromDisk);
        QCOMPARE(sorted(fromListing), expected);
    }
}

void TestFsWorker::readsEachFolderOnce_data()
{
    QTest::addColumn<bool>("types");
    QTest::addColumn<long>("calls");
    // Mounted with the permissions checked by the kernel and no attribute cache, the share is
    // asked three times for the attributes of each name opened (its look-up, then a check for
    // each of the two steps of opening it) and once for a folder's listing: Ecole, then each
    // of its 20 sub-folders, opened from Ecole and not from the top again.
    QTest::newRow("entry types given") << true << 21 * (3 + 1L);
    // Without entry types, each entry of Ecole not hidden is looked at (20 folders, 1 WAV), and
    // in each sub-folder its 3 entries, three calls each: the tree must know which are folders.
    QTest::newRow("no entry types") << false << 21 * (3 + 1L) + (21 + 20 * 3) * 3;
}

// An expansion's action lists the folder and each of its sub-folders once, a few at a time: at
// 20 ms a call it takes less than the calls one after the other would.
void TestFsWorker::readsEachFolderOnce()
{
    QFETCH(bool, types);
    QFETCH(long, calls);
    if (!mounted())
        QSKIP(qPrintable("no test file system here: " + m_fs->whyNot()));
    const QByteArray previous = QDir::currentPath().toLocal8Bit();
    QVERIFY(QDir::setCurrent(QFile::decodeName(m_mount)));
    m_fs->giveTypes(types);
    m_fs->delay(20);
    const long before = m_fs->calls();
    QElapsedTimer took;
    took.start();
    const Answer answer = runAction(Action::listing("Ecole/", true));
    const qint64 ms = took.elapsed();
    const long made = m_fs->calls() - before;
    QVERIFY(QDir::setCurrent(QFile::decodeName(previous)));
    qInfo("%ld calls in %lld ms", made, ms);
    QCOMPARE(made, calls);
    QCOMPARE(answer.snapshot.listings.size(), 21);
    QCOMPARE(answer.error, 0);
    const Listing *child = answer.snapshot.find("Ecole/Cours7/");
    QVERIFY(child);
    QVERIFY(std::any_of(child->entries.cbegin(), child->entries.cend(), [](const Entry &e) {
        return e.name == "Anciennes" && e.kind == Kind::Folder;
    }));
    QVERIFY2(ms < calls * 20, qPrintable(QString::number(ms)));
}

// On a disk that answers at once the answer is applied before ask() returns: the window's
// handlers run as they always did.
void TestFsWorker::answersAtOnceOnALocalDisk()
{
    TreeFixture tree(Valses);
    Asker asker;
    QSignalSpy busy(&asker, &Asker::busy);
    QByteArrayList applied;
    asker.ask(Action::listing("Valses/"), [&](const Answer &answer) {
        Applying applying(answer.snapshot);
        FolderSearch search("Valses/*.wav", SearchFilter::FilesOnly);
        applied = sorted(found(search));
    });
    QCOMPARE(applied,
             (QByteArrayList{"Tango_1.wav", "Valse.wav", "Valse_ 90.wav", "Valse_lent.wav",
                             "valse_VIF.WAV"}));
    QVERIFY(!asker.isPending());
    QCOMPARE(busy.count(), 0);
}

// While the share stalls, ask() returns at once, the pointer says busy after 250 ms, a second
// action supersedes the first: only its answer is applied once the share answers.
void TestFsWorker::newerSupersedesPending()
{
    if (!mounted())
        QSKIP(qPrintable("no test file system here: " + m_fs->whyNot()));
    Asker asker;
    QSignalSpy busy(&asker, &Asker::busy);
    QByteArrayList applied;
    m_fs->stall();
    QElapsedTimer took;
    took.start();
    for (const QByteArray folder : {"Ecole/Cours1/", "Ecole/Cours2/"})
        asker.ask(Action::listing(m_mount + '/' + folder),
                  [&applied, folder](const Answer &) { applied.append(folder); });
    QVERIFY(took.elapsed() < 1000);
    QVERIFY(asker.isPending());
    QTRY_COMPARE(busy.count(), 1);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QVERIFY(applied.isEmpty());
    m_fs->release();
    QTRY_COMPARE(applied, QByteArrayList{"Ecole/Cours2/"});
    QCOMPARE(busy.count(), 2);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
    // The first one's answer, should it come later, is dropped too.
    QTest::qWait(100);
    QCOMPARE(applied, QByteArrayList{"Ecole/Cours2/"});
}

void TestFsWorker::lengthReadAgainOnlyWhenChanged_data()
{
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<bool>("readAgain");
    QTest::addColumn<int>("lengthMs");
    QTest::newRow("unchanged") << QByteArray() << false << 1000;
    QTest::newRow("written anew, longer") << QByteArray("size") << true << 2000;
    QTest::newRow("touched") << QByteArray("time") << true << 1000;
}

// The WAV's length is read once; asked again, only a look at its size and time, unless they
// changed: the file is not opened again.
void TestFsWorker::lengthReadAgainOnlyWhenChanged()
{
    QFETCH(QByteArray, change);
    QFETCH(bool, readAgain);
    QFETCH(int, lengthMs);
    if (!mounted())
        QSKIP(qPrintable("no test file system here: " + m_fs->whyNot()));
    const QByteArray source = m_source + "/Ecole/Valse.wav";
    QVERIFY(writeWav(source, WavSpec{8000, 8000, 1}, [](int64_t, int) { return 0.; }));
    Worker worker;
    Action action;
    action.folder.clear();
    action.wav = m_mount + "/Ecole/Valse.wav";
    std::shared_ptr<Job> first = worker.post(action);
    QVERIFY(first->waitFor(10000));
    QCOMPARE(first->answer().header->lengthMs, 1000);
    QVERIFY(changeWav(source, change));
    const long opened = opens(*m_fs);
    std::shared_ptr<Job> second = worker.post(action);
    QVERIFY(second->waitFor(10000));
    QCOMPARE(second->answer().header->lengthMs, lengthMs);
    QCOMPARE(opens(*m_fs) - opened, readAgain ? 1L : 0L);
}

void TestFsWorker::playTakesThePreparedWav_data()
{
    lengthReadAgainOnlyWhenChanged_data();
}

// A WAV prepared when it is chosen is taken by its play without being opened again, unless the
// file changed since: then the play opens it anew and has the new file.
void TestFsWorker::playTakesThePreparedWav()
{
    QFETCH(QByteArray, change);
    QFETCH(bool, readAgain);
    QFETCH(int, lengthMs);
    if (!mounted())
        QSKIP(qPrintable("no test file system here: " + m_fs->whyNot()));
    const QByteArray source = m_source + "/Ecole/Valse.wav";
    QVERIFY(writeWav(source, WavSpec{8000, 8000, 1}, [](int64_t, int) { return 0.; }));
    Worker worker;
    Action prepare;
    prepare.prepare = m_mount + "/Ecole/Valse.wav";
    QVERIFY(worker.post(prepare)->waitFor(10000));
    QVERIFY(changeWav(source, change));
    const long opened = opens(*m_fs);
    std::shared_ptr<Job> play = worker.post(Action::forPlay(prepare.prepare, QByteArray()));
    QVERIFY(play->waitFor(10000));
    QCOMPARE(opens(*m_fs) - opened, readAgain ? 1L : 0L);
    QVERIFY(play->answer().opened && play->answer().opened->decoder);
    QCOMPARE(play->answer().opened->decoder->lengthMs(), lengthMs);
}

void TestFsWorker::failureTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("told");
    QTest::addColumn<QString>("text");
    QTest::newRow("timeout") << ETIMEDOUT << true
                             << QString("Le dossier partagé « Ecole » ne répond pas (délai "
                                        "dépassé).");
    QTest::newRow("connection lost")
        << ECONNRESET << true << QString("La connexion au dossier partagé « Ecole » a été perdue.");
    QTest::newRow("not connected")
        << ENOTCONN << true << QString("La connexion au dossier partagé « Ecole » a été perdue.");
    QTest::newRow("host down") << EHOSTDOWN << true
                               << QString("L'ordinateur qui partage le dossier « Ecole » est "
                                          "éteint ou injoignable.");
    QTest::newRow("host unreachable") << EHOSTUNREACH << true
                                      << QString("L'ordinateur qui partage le dossier « Ecole » "
                                                 "est éteint ou injoignable.");
    QTest::newRow("stale handle") << ESTALE << true
                                  << QString("Le dossier partagé « Ecole » a changé sur le "
                                             "serveur : ouvrez-le à nouveau.");
    QTest::newRow("input/output error")
        << EIO << true
        << QString("Le dossier « Ecole » n'a pas pu être lu : le disque n'a pas pu être lu.");
    // A missing or refused folder stays as silent as it always was.
    QTest::newRow("missing") << ENOENT << false << QString();
    QTest::newRow("refused") << EACCES << false << QString();
}

void TestFsWorker::failureTexts()
{
    QFETCH(int, error);
    QFETCH(bool, told);
    QFETCH(QString, text);
    QCOMPARE(isTold(error), told);
    if (told)
        QCOMPARE(failureText("Danse/Ecole/", error), text);
}

void TestFsWorker::failingFolderTold_data()
{
    QTest::addColumn<int>("error"); // 0: the share stalls
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("text");
    QTest::newRow("stalled past the give-up time")
        << 0 << false << QString("Le dossier partagé « Cours3 » ne répond pas (délai dépassé).");
    QTest::newRow("input/output error") << EIO << true
                                        << QString("Le dossier « Cours3 » n'a pas pu être lu : "
                                                   "le disque n'a pas pu être lu.");
    QTest::newRow("connection lost")
        << ECONNRESET << true
        << QString("La connexion au dossier partagé « Cours3 » a été perdue.");
}

// A listing that stalls longer than the give-up time, or that the share refuses, is told once,
// naming its folder; what was refused is applied as an empty listing, what stalls not at all.
void TestFsWorker::failingFolderTold()
{
    QFETCH(int, error);
    QFETCH(bool, applied);
    QFETCH(QString, text);
    if (!mounted())
        QSKIP(qPrintable("no test file system here: " + m_fs->whyNot()));
    Asker asker;
    asker.setGiveUpMs(300);
    QSignalSpy failed(&asker, &Asker::failed);
    if (error)
        m_fs->fail(error);
    else
        m_fs->stall();
    bool wasApplied = false;
    asker.ask(Action::listing(m_mount + "/Ecole/Cours3/"),
              [&](const Answer &) { wasApplied = true; });
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), text);
    QCOMPARE(wasApplied, applied);
    m_fs->release();
    QTest::qWait(100);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(wasApplied, applied);
}

void TestFsWorker::beatFileLookedUp_data()
{
    QTest::addColumn<QByteArray>("beats"); // the beat file's text; none without
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("beatCount");
    QTest::addColumn<bool>("analyse");
    QTest::addColumn<QString>("notice");
    QTest::newRow("none") << QByteArray() << int(Beats::BeatLookup::Missing) << 0 << true
                          << QString();
    QTest::newRow("the teacher's") << QByteArray("0.125\t1\n0.375\t2\n0.625\t3\n")
                                   << int(Beats::BeatLookup::Current) << 3 << false << QString();
    QTest::newRow("a line that is not a beat")
        << QByteArray("0.125\t1\nvalse\n") << int(Beats::BeatLookup::Refused) << 0 << true
        << QString("« Valse.beats » ignoré : ligne 2 illisible.");
}

// The beat file beside a WAV, read on the worker as the window reads it when the WAV is chosen.
void TestFsWorker::beatFileLookedUp()
{
    QFETCH(QByteArray, beats);
    QFETCH(int, status);
    QFETCH(int, beatCount);
    QFETCH(bool, analyse);
    QFETCH(QString, notice);
    TreeFixture tree({"Valses/Valse.wav"});
    if (!beats.isNull()) {
        QFile file("Valses/Valse.beats");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(beats);
    }
    Action action;
    action.beats = "Valses/Valse.wav";
    const Answer answer = runAction(action);
    QVERIFY(answer.beats);
    QCOMPARE(int(answer.beats->status), status);
    QCOMPARE(int(answer.beats->grid.size()), beatCount);
    QCOMPARE(answer.beats->analyse, analyse);
    QCOMPARE(answer.beats->notice, notice);
    QVERIFY(answer.snapshot.listings.isEmpty());
}

// Two parts' askers on one worker, the share stalled: neither supersedes the other, both are
// applied once it answers; the one asked after the other had waited in vain, in the same pass of
// the loop, does not wait; the WAV's length read for one is known to the other.
void TestFsWorker::askersShareOneWorker()
{
    if (!mounted())
        QSKIP(qPrintable("no test file system here: " + m_fs->whyNot()));
    Asker window;
    Asker part(window, nullptr);
    m_fs->stall();
    QByteArrayList applied;
    window.ask(Action::listing(m_mount + "/Ecole/Cours1/"),
               [&](const Answer &) { applied.append("listing"); });
    Action header;
    header.wav = m_mount + "/Ecole/Valse.wav";
    QElapsedTimer took;
    took.start();
    part.ask(header, [&](const Answer &answer) {
        applied.append("length " + QByteArray::number(answer.header->lengthMs));
    });
    QVERIFY2(took.elapsed() < Asker::WaitMs, qPrintable(QString::number(took.elapsed())));
    QVERIFY(window.isPending() && part.isPending());
    m_fs->release();
    QTRY_COMPARE(sorted(applied), (QByteArrayList{"length 1000", "listing"}));
    const long opened = opens(*m_fs);
    QCOMPARE(window.askNow(header).header->lengthMs, 1000);
    QCOMPARE(opens(*m_fs), opened);
}

void TestFsWorker::droppedWhenNeverApplied_data()
{
    QTest::addColumn<QByteArray>("then");
    QTest::addColumn<int>("droppedCount");
    QTest::addColumn<int>("appliedCount");
    QTest::newRow("answered") << QByteArray("answered") << 0 << 1;
    QTest::newRow("superseded") << QByteArray("superseded") << 1 << 0;
    QTest::newRow("cancelled") << QByteArray("cancelled") << 1 << 0;
    QTest::newRow("given up") << QByteArray("given up") << 1 << 0;
}

// What an action pending is told when its answer will never be applied, once; not when it is.
void TestFsWorker::droppedWhenNeverApplied()
{
    QFETCH(QByteArray, then);
    QFETCH(int, droppedCount);
    QFETCH(int, appliedCount);
    if (!mounted())
        QSKIP(qPrintable("no test file system here: " + m_fs->whyNot()));
    Asker asker;
    asker.setGiveUpMs(300);
    m_fs->stall();
    int applied = 0;
    int dropped = 0;
    bool pendingWhenDropped = false;
    asker.ask(
        Action::listing(m_mount + "/Ecole/Cours4/"), [&](const Answer &) { ++applied; },
        [&] {
            ++dropped;
            pendingWhenDropped = asker.isPending();
        });
    QVERIFY(asker.isPending());
    if (then == "superseded")
        asker.ask(Action::listing(m_mount + "/Ecole/Cours5/"), [](const Answer &) {});
    else if (then == "cancelled")
        asker.cancel();
    else if (then == "given up")
        QTRY_VERIFY(!asker.isPending());
    m_fs->release();
    QTRY_VERIFY(!asker.isPending());
    QTest::qWait(100);
    QCOMPARE(dropped, droppedCount);
    QCOMPARE(applied, appliedCount);
    QVERIFY(!pendingWhenDropped);
}

QTEST_GUILESS_MAIN(TestFsWorker)
#include "tst_fsworker.moc"
