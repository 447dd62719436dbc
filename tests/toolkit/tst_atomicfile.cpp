// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"

#include "toolkit/atomicfile.h"
#include "toolkit/temporaries.h"

#include <QTest>

#include <cerrno>
#include <ctime>
#include <sys/stat.h>
#include <utime.h>

namespace {

// The path is relative, so the fixture's tree and the plain utime() and lstat() calls below must
// all resolve it against the same working directory.
const QByteArray Target = "Valses/Valse.txt";

// Dropped stands for calling neither placeNew() nor placeOver(): the object is destroyed with its
// temporary file still unplaced. The rows carry the value as an int, so finished() compares with
// casts.
enum class Finish { Dropped, New, Over };

} // namespace

class tst_AtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void finished_data();
    void finished();
    void linked();
    void noFolder();
    void heldWhileWritten_data();
    void heldWhileWritten();
};

void tst_AtomicFile::finished_data()
{
    QTest::addColumn<QByteArray>("before"); // the target's bytes, null when there is none
    QTest::addColumn<int>("finish");
    QTest::addColumn<bool>("placed");
    // The errno expected from a refused placement. The 0 of the other rows is never compared.
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("after");

    // A default-made QByteArray is null, which an empty one is not. finished() tests isNull() both
    // to decide whether to make the target first and whether the folder must end with no file.
    const QByteArray none;
    QTest::newRow("new file") << none << int(Finish::New) << true << 0 << QByteArray("neuf\n");
    QTest::newRow("new file over an old one: refused")
        << QByteArray("ancien\n") << int(Finish::New) << false << EEXIST << QByteArray("ancien\n");
    QTest::newRow("over an old file")
        << QByteArray("ancien\n") << int(Finish::Over) << true << 0 << QByteArray("neuf\n");
    QTest::newRow("over no file") << none << int(Finish::Over) << true << 0 << QByteArray("neuf\n");
    QTest::newRow("dropped, no file") << none << int(Finish::Dropped) << false << 0 << none;
    QTest::newRow("dropped, old file")
        << QByteArray("ancien\n") << int(Finish::Dropped) << false << 0 << QByteArray("ancien\n");
}

// Whatever the way it ends, the folder holds the target alone: old or new, never the
// temporary file.
void tst_AtomicFile::finished()
{
    QFETCH(QByteArray, before);
    QFETCH(int, finish);
    QFETCH(bool, placed);
    QFETCH(int, error);
    QFETCH(QByteArray, after);
    TreeFixture tree({"Valses/"});
    QVERIFY(tree.isValid());
    if (!before.isNull())
        tree.add(Target, before);

    {
        // The inner block makes the destructor run before the folder is listed; the dropped and
        // refused rows depend on it to remove the temporary file.
        Toolkit::AtomicFile file(Target);
        QVERIFY(file.create(".Valse.txt.", QByteArray()));
        QVERIFY(file.temporary().startsWith("Valses/.Valse.txt."));
        QVERIFY(file.write("neuf\n"));
        QVERIFY(file.flush());
        bool done = false;
        if (finish == int(Finish::New))
            done = file.placeNew();
        else if (finish == int(Finish::Over))
            done = file.placeOver();
        // errno is copied at once, since the checks that follow may make calls that overwrite it.
        const int seen = errno;
        QCOMPARE(done, placed);
        if (!placed && finish != int(Finish::Dropped))
            QCOMPARE(seen, error);
        // A placed file has given up its temporary name; a refused or dropped one still has it,
        // which leaves the destructor something to remove.
        QCOMPARE(file.temporary().isEmpty(), placed);
    }
    QCOMPARE(tree.files(), after.isNull() ? QByteArrayList() : QByteArrayList{Target});
    if (!after.isNull())
        QCOMPARE(tree.contents(Target), after);
}

// A temporary second name of a file puts that very file in place.
void tst_AtomicFile::linked()
{
    TreeFixture tree({"Valses/"});
    QVERIFY(tree.isValid());
    tree.add("Valses/Valse.txt", "ancien\n");
    Toolkit::AtomicFile file("Valses/Valse.txt~");
    // There is no write() here: the bytes come with the linked file, so "ancien" must be readable
    // under the new name while the first name stays too.
    QVERIFY(file.createLink("Valses/Valse.txt", ".Valse.txt.", QByteArray()));
    QVERIFY(file.placeNew());
    QCOMPARE(tree.files(), (QByteArrayList{"Valses/Valse.txt", "Valses/Valse.txt~"}));
    QCOMPARE(tree.contents("Valses/Valse.txt~"), QByteArray("ancien\n"));
}

void tst_AtomicFile::heldWhileWritten_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("a new file") << false;
    QTest::newRow("a second name of a file") << true;
}

// A temporary file is held from its making until it is placed: the sweep of a killed process's
// files leaves it alone, however old it looks (a second name keeps its file's times).
void tst_AtomicFile::heldWhileWritten()
{
    QFETCH(bool, link);
    TreeFixture tree;
    QVERIFY(tree.isValid());
    tree.add(Target, "ancien\n");
    const QByteArray copy = "Valses/Valse.txt~";
    Toolkit::AtomicFile file(link ? copy : Target);
    // The file must bear the prefix and suffix of the program's own temporaries, or the sweep
    // could pass it over for its name alone and the test would prove nothing.
    QVERIFY(link ? file.createLink(Target, Toolkit::TemporaryPrefix, Toolkit::TemporarySuffix)
                 : file.create(Toolkit::TemporaryPrefix, Toolkit::TemporarySuffix));
    // A second name shares its bytes with the target, so only the new file is written to.
    if (!link)
        QVERIFY(file.write("neuf\n") && file.flush());
    const utimbuf hourAgo{::time(nullptr) - 3600, ::time(nullptr) - 3600};
    QCOMPARE(::utime(file.temporary().constData(), &hourAgo), 0);
    Toolkit::removeStaleTemporaries("Valses/");
    struct stat st;
    QCOMPARE(::lstat(file.temporary().constData(), &st), 0);
    // The copy's name is free, so placeNew() serves. The target already exists, and placeNew()
    // would refuse it with EEXIST as in finished(), hence placeOver().
    QVERIFY(link ? file.placeNew() : file.placeOver());
    QCOMPARE(tree.contents(link ? copy : Target), QByteArray(link ? "ancien\n" : "neuf\n"));
}

void tst_AtomicFile::noFolder()
{
    TreeFixture tree;
    QVERIFY(tree.isValid());
    Toolkit::AtomicFile file("Disparu/Valse.txt");
    QVERIFY(!file.create(".velmaro-", ".part"));
    QCOMPARE(errno, ENOENT);
    QVERIFY(file.temporary().isEmpty());
    // The folder comes back with its final slash, and as "./" for a bare name, so a file name can
    // be appended directly.
    QCOMPARE(Toolkit::folderOf("Valse.txt"), QByteArray("./"));
    QCOMPARE(Toolkit::folderOf("Valses/Lentes/Valse.txt"), QByteArray("Valses/Lentes/"));
}

QTEST_GUILESS_MAIN(tst_AtomicFile)
#include "tst_atomicfile.moc"
