// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/savefile.h"

#include "fixture.h"

#include <QTest>

#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using Toolkit::SaveStep;

namespace {

const QByteArray Cue = "Valses/Valse.txt";
const QByteArray Backup = "Valses/Valse.txt~";
const QByteArray Wav = "Valses/Valse.wav";
const QByteArray WavBytes = "RIFF\x24\0\0\0WAVEfmt ";
const QByteArray Older = "10 la toute premiere\n";
const QByteArray Old = "10 avant\n20 avant\n";
const QByteArray New = "10 apres\n20 apres\n30 apres\n";

// What a test finds at a path: its bytes, or a null text when nothing is there.
QByteArray found(const TreeFixture &tree, const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return QByteArray();
    const QByteArray bytes = tree.contents(path);
    return bytes.isNull() ? QByteArray("") : bytes;
}

// The state before the save under test: no cue file, a cue file saved once (no backup yet),
// or a cue file saved twice (its backup ours).
enum Before { NoFile, FileOnly, FileAndBackup };

void prepare(TreeFixture &tree, Before before)
{
    tree.add(Wav, WavBytes);
    if (before == FileAndBackup)
        QCOMPARE(Toolkit::saveWithBackup(Cue, Older), QString());
    if (before != NoFile)
        QCOMPARE(Toolkit::saveWithBackup(Cue, Old), QString());
}

} // namespace

class tst_SaveFile : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Toolkit::setSaveStepHookForTests({}); }

    void stopped_data();
    void stopped();
    void killedSavesSwept();
    void foreignBackupLeftAlone();
    void throughALink();
    void notAFile();
    void modeKept();
};

void tst_SaveFile::stopped_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("kill");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("backup");

    const struct
    {
        const char *name;
        SaveStep step;
    } steps[] = {{"temporary created", SaveStep::TemporaryCreated},
                 {"half written", SaveStep::HalfWritten},
                 {"written", SaveStep::Written},
                 {"flushed", SaveStep::Flushed},
                 {"backup kept", SaveStep::BackupKept},
                 {"replaced", SaveStep::Replaced}};
    for (const bool kill : {true, false}) {
        for (const auto &s : steps) {
            const char *how = kill ? "killed" : "thrown";
            const bool placed = s.step == SaveStep::Replaced;
            const bool backedUp = s.step >= SaveStep::BackupKept;
            if (s.step != SaveStep::BackupKept)
                QTest::addRow("new file, %s at %s", how, s.name)
                    << int(NoFile) << int(s.step) << kill << (placed ? New : QByteArray())
                    << QByteArray();
            QTest::addRow("old file, %s at %s", how, s.name)
                << int(FileOnly) << int(s.step) << kill << (placed ? New : Old)
                << (backedUp ? Old : QByteArray());
            QTest::addRow("old file and backup, %s at %s", how, s.name)
                << int(FileAndBackup) << int(s.step) << kill << (placed ? New : Old)
                << (backedUp ? Old : Older);
        }
    }
}

// A save stopped at each of its steps, by a process killed there or by an error thrown there:
// the cue file is the old one or the new one, whole, and the backup the version before it.
// The next save then goes through.
void tst_SaveFile::stopped()
{
    QFETCH(int, before);
    QFETCH(int, step);
    QFETCH(bool, kill);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, backup);
    TreeFixture tree;
    QVERIFY(tree.isValid());
    prepare(tree, Before(before));

    if (kill) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            Toolkit::setSaveStepHookForTests([step](SaveStep s) {
                if (int(s) == step)
                    ::_exit(3);
            });
            Toolkit::saveWithBackup(Cue, New);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 3);
        // What a killed save leaves behind is hidden.
        for (const QByteArray &f : tree.files())
            QVERIFY2(f == Cue || f == Backup || f == Wav || f.startsWith("Valses/."), f);
    } else {
        Toolkit::setSaveStepHookForTests([step](SaveStep s) {
            if (int(s) == step)
                throw std::runtime_error("stopped");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Toolkit::saveWithBackup(Cue, New));
        // Nothing of the save is left behind but what it had put in place.
        QByteArrayList expected{Wav};
        if (!file.isNull())
            expected.prepend(Cue);
        if (!backup.isNull())
            expected.insert(1, Backup);
        QCOMPARE(tree.files(), expected);
    }
    Toolkit::setSaveStepHookForTests({});
    QCOMPARE(found(tree, Cue), file);
    QCOMPARE(found(tree, Backup), backup);
    QCOMPARE(found(tree, Wav), WavBytes);

    const QByteArray before2 = found(tree, Cue);
    QCOMPARE(Toolkit::saveWithBackup(Cue, "40 encore\n"), QString());
    QCOMPARE(found(tree, Cue), QByteArray("40 encore\n"));
    QCOMPARE(found(tree, Backup), before2.isNull() ? backup : before2);
    QCOMPARE(found(tree, Wav), WavBytes);
}

// What saves killed half-way leave behind goes at a later save in that folder, once no process
// holds it; a hidden file of another program, or one a live writer holds, stays.
void tst_SaveFile::killedSavesSwept()
{
    TreeFixture tree;
    QVERIFY(tree.isValid());
    prepare(tree, FileOnly);
    for (const SaveStep at : {SaveStep::HalfWritten, SaveStep::Flushed}) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            Toolkit::setSaveStepHookForTests([at](SaveStep s) {
                if (s == at)
                    ::_exit(3);
            });
            Toolkit::saveWithBackup(Cue, New);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    }
    QByteArrayList left;
    for (const QByteArray &f : tree.files())
        if (f.startsWith("Valses/."))
            left << f;
    QCOMPARE(left.size(), 2);
    const QByteArray foreign = "Valses/.Valse.txt.swp";
    const QByteArray held = "Valses/.velmaro-Valse.txt.vivant.part";
    tree.add(foreign, "another editor's\n");
    tree.add(held, "a writer at work\n");
    const int holder = ::open(held.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(holder >= 0 && ::flock(holder, LOCK_SH) == 0);
    // Old enough that no writer can be between making and locking them.
    const utimbuf hourAgo{::time(nullptr) - 3600, ::time(nullptr) - 3600};
    for (const QByteArray &f : tree.files())
        if (f.startsWith("Valses/."))
            QCOMPARE(::utime(f.constData(), &hourAgo), 0);

    QCOMPARE(Toolkit::saveWithBackup(Cue, "40 encore\n"), QString());
    ::close(holder);
    QCOMPARE(tree.files(), (QByteArrayList{foreign, held, Cue, Backup, Wav}));
    QCOMPARE(found(tree, Cue), QByteArray("40 encore\n"));
    QCOMPARE(found(tree, Backup), Old);
}

void tst_SaveFile::foreignBackupLeftAlone()
{
    TreeFixture tree;
    QVERIFY(tree.isValid());
    tree.add(Cue, Old);
    tree.add(Backup, "notes of another editor\n");
    QCOMPARE(Toolkit::saveWithBackup(Cue, New),
             QStringLiteral("Impossible d'enregistrer « Valses/Valse.txt » : "
                            "« Valses/Valse.txt~ » existe déjà et n'est pas une copie faite par "
                            "ce programme. Renommez-le ou supprimez-le, puis enregistrez de "
                            "nouveau."));
    QCOMPARE(tree.files(), (QByteArrayList{Cue, Backup}));
    QCOMPARE(found(tree, Cue), Old);
    QCOMPARE(found(tree, Backup), QByteArray("notes of another editor\n"));
}

// A cue file that is a link to another folder stays a link; the file it leads to is written.
void tst_SaveFile::throughALink()
{
    TreeFixture tree;
    QVERIFY(tree.isValid());
    tree.add("Textes/Valse.txt", Old);
    tree.addFolder("Valses/");
    QCOMPARE(::symlink("../Textes/Valse.txt", Cue.constData()), 0);
    QCOMPARE(Toolkit::saveWithBackup(Cue, New), QString());
    struct stat st;
    QCOMPARE(::lstat(Cue.constData(), &st), 0);
    QVERIFY(S_ISLNK(st.st_mode));
    QCOMPARE(found(tree, "Textes/Valse.txt"), New);
    QCOMPARE(found(tree, "Textes/Valse.txt~"), Old);
}

void tst_SaveFile::notAFile()
{
    TreeFixture tree;
    QVERIFY(tree.isValid());
    tree.addFolder(Cue + '/');
    QCOMPARE(Toolkit::saveWithBackup(Cue, New),
             QStringLiteral("Impossible d'enregistrer « Valses/Valse.txt » : ce n'est pas un "
                            "fichier ordinaire."));
}

void tst_SaveFile::modeKept()
{
    TreeFixture tree;
    QVERIFY(tree.isValid());
    tree.add(Cue, Old);
    QCOMPARE(::chmod(Cue.constData(), 0640), 0);
    QCOMPARE(Toolkit::saveWithBackup(Cue, New), QString());
    struct stat st;
    QCOMPARE(::stat(Cue.constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

QTEST_GUILESS_MAIN(tst_SaveFile)
#include "tst_savefile.moc"
