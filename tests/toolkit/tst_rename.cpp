// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include "fusemount.h"
#include "lockedfolder.h"
#include "renameplace.h"
#include "treelisting.h"

#include "toolkit/rename.h"

#include <QTest>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "a" a file holding its own name, "d/" a folder, "l@t" a symbolic link to t, "b=a" a second
// name of the file a.
void makeEntries(const QByteArray &base, const QByteArrayList &entries)
{
    // Entries are made in the order given, so a folder has to come before what lies in it and a
    // file before its second name, as in "d/", "d/x" or "a", "b=a".
    for (const QByteArray &e : entries) {
        if (e.endsWith('/')) {
            QVERIFY(::mkdir((base + e).constData(), 0755) == 0);
        } else if (const qsizetype at = e.indexOf('@'); at > 0) {
            // The target is stored as written, without the base, so the link is relative to its
            // own folder and may lead nowhere: "b@nowhere" makes a broken link b.
            QVERIFY(::symlink(e.mid(at + 1).constData(), (base + e.left(at)).constData()) == 0);
        } else if (const qsizetype eq = e.indexOf('='); eq > 0) {
            QVERIFY(::link((base + e.mid(eq + 1)).constData(), (base + e.left(eq)).constData())
                    == 0);
        } else {
            // O_EXCL makes a name that is already taken fail here. As each file holds its own
            // entry name, the tree read later shows which file ended up where.
            const int fd = ::open((base + e).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            QVERIFY(::write(fd, e.constData(), size_t(e.size())) == e.size());
            ::close(fd);
        }
    }
}

// The tree after a rename of from to to: everything at from, or below it, is now at to.
QMap<QByteArray, QByteArray> moved(const QMap<QByteArray, QByteArray> &tree, const QByteArray &from,
                                   const QByteArray &to)
{
    // The values are carried over unchanged, so a file moved from a to b is still expected to hold
    // "a". The slash in the test for what lies below keeps a name such as "ab" from counting as
    // part of "a", and mid() keeps that slash: with d renamed to e, "d/x" becomes "e/x".
    QMap<QByteArray, QByteArray> out;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QByteArray &path = it.key();
        if (path == from)
            out.insert(to, it.value());
        else if (path.startsWith(from + '/'))
            out.insert(to + path.mid(from.size()), it.value());
        else
            out.insert(path, it.value());
    }
    return out;
}

void addWays(const char *name, const std::function<void(QTestData &)> &fill)
{
    // One call adds three rows, such as "over a file/renameat2", "over a file/link+unlink" and
    // "over a file/bindfs". The way is streamed first, so it has to be the table's first column,
    // and fill adds the remaining values in the order of their columns.
    for (const auto &[way, label] :
         {std::pair{Way::Rename, "renameat2"}, std::pair{Way::Fallback, "link+unlink"},
          std::pair{Way::Fuse, "bindfs"}}) {
        QTestData &row = QTest::addRow("%s/%s", name, label) << int(way);
        fill(row);
    }
}

} // namespace

// Runs renameNoReplace() in each of three ways and compares the whole tree before and after. A
// rename has to either move just what was named or fail and leave every entry as it was. Place
// supplies the folder for a way, or the reason why that way cannot be tried here, in which case
// the row is skipped.
class TestRename : public QObject
{
    Q_OBJECT

private slots:
    void renames_data();
    void renames();
    void lockedFolders_data();
    void lockedFolders();
};

void TestRename::renames_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<bool>("byRename"); // whether it renames with renameat2
    QTest::addColumn<bool>("byLink"); // whether it renames the other way

    struct Row
    {
        const char *name;
        QByteArrayList entries;
        QByteArray from, to;
        bool byRename, byLink;
    };
    // The names with a NUL are given with their length, because a literal taken as a C string
    // would end at the NUL. Cut short like that, "b\0c" would mean b, which is free, and the
    // rename would go through under the wrong name; so both have to be refused.
    const Row rows[] = {
        {"to a free name", {"a"}, "a", "b", true, true},
        {"names that are not UTF-8",
         {"\xe9t\xe9.wav"},
         "\xe9t\xe9.wav",
         "\xe9t\xe9_ 1.wav",
         true,
         true},
        {"over a file", {"a", "b"}, "a", "b", false, false},
        {"over a folder", {"a", "b/"}, "a", "b", false, false},
        {"over a broken link", {"a", "b@nowhere"}, "a", "b", false, false},
        {"over another name of the same file", {"a", "b=a"}, "a", "b", false, false},
        {"onto its own name", {"a"}, "a", "a", false, false},
        {"from a missing name", {"b"}, "a", "c", false, false},
        {"into a missing folder", {"a"}, "a", "x/a", false, false},
        {"a NUL in the new name", {"a"}, "a", QByteArray("b\0c", 3), false, false},
        {"a NUL in the old name", {"a"}, QByteArray("a\0c", 3), "b", false, false},
        {"a link, not what it points to", {"t", "l@t"}, "l", "m", true, true},
        // Hard links are for files only; the program renames files only.
        {"a folder", {"d/", "d/x"}, "d", "e", true, false},
    };
    for (const Row &r : rows) {
        addWays(r.name, [&](QTestData &row) {
            row << r.entries << r.from << r.to << r.byRename << r.byLink;
        });
    }
}

void TestRename::renames()
{
    QFETCH(int, way);
    QFETCH(QByteArrayList, entries);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(bool, byRename);
    QFETCH(bool, byLink);

    Place place(static_cast<Way>(way));
    // Asked before anything is made in the folder, since a way that is not available has nothing
    // to test.
    if (const QByteArray why = place.whyNot(); !why.isEmpty())
        QSKIP(why.constData());
    makeEntries(place.base(), entries);
    const auto before = entriesBelow(place.base());

    // The bindfs rows share the result of link and unlink. The folder d is thus expected to move
    // with renameat2 but to be refused in the other two ways.
    const bool renamed = Way(way) == Way::Rename ? byRename : byLink;
    QCOMPARE(Toolkit::renameNoReplace(place.base() + from, place.base() + to), renamed);
    // After a refusal the tree has to equal the one read before, so neither a half-made new name
    // nor an overwritten target goes unnoticed.
    QCOMPARE(entriesBelow(place.base()), renamed ? moved(before, from, to) : before);
}

void TestRename::lockedFolders_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("lock");
    QTest::addColumn<QByteArray>("to");

    // Both names lie in the locked folder, so here not even the new name can be made.
    addWays("read-only folder",
            [](QTestData &row) { row << int(LockedFolder::ReadOnly) << QByteArray("locked/b"); });
    // The new name can be made there but the old one cannot be removed: the other way must
    // take the new name back.
    addWays("old name cannot be removed",
            [](QTestData &row) { row << int(LockedFolder::AppendOnly) << QByteArray("free/a"); });
}

void TestRename::lockedFolders()
{
    QFETCH(int, way);
    QFETCH(int, lock);
    QFETCH(QByteArray, to);

    Place place(static_cast<Way>(way));
    if (const QByteArray why = place.whyNot(); !why.isEmpty())
        QSKIP(why.constData());
    // The file has to exist before its folder is locked, as nothing could be put there afterwards.
    makeEntries(place.base(), {"locked/", "locked/a", "free/"});
    const auto before = entriesBelow(place.base());
    // Locked beneath the mount: FUSE passes no file flags on.
    LockedFolder locked(place.backing() + "locked", LockedFolder::Mode(lock));
    // Without a working lock the rename could rightly succeed, so the row is skipped and not
    // counted as failed.
    if (!locked.isLocked())
        QSKIP("this file system cannot lock a folder against root");

    QVERIFY(!Toolkit::renameNoReplace(place.base() + "locked/a", place.base() + to));
    // In the append-only case this shows that free/a, made before the old name proved impossible
    // to remove, is gone again.
    QCOMPARE(entriesBelow(place.base()), before);
}

QTEST_GUILESS_MAIN(TestRename)
#include "tst_rename.moc"
