// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include "installeddesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Stands in for the installed player: tells where it was started and with what.
const QByteArray fakePlayer = "#!/bin/sh\npwd -P\nfor a in \"$@\"; do echo \"$a\"; done\n";

// How a row starts the launcher: by its installed path, or by a link in home/bin, a folder that
// holds no player beside the link.
enum class Reach { Directly, ThroughSymlink };

} // namespace

// Makes Reach known to Qt's meta-type system, through which the data table stores a column and
// QFETCH reads it back. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Reach)

class tst_Launcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsInTheMusicFolder_data();
    void startsInTheMusicFolder();
    void planNamedFromWhereItStarted();

private:
    // Installed once, when the test object is built, and shared by all rows; the temporary prefix
    // goes away with it.
    InstalledDesktop m_tree;
    QString m_launcher;
};

// Puts the fake player beside the installed launcher, under the player's name. A failure here
// makes Qt Test leave out the test functions, so they can count on m_launcher and the fake player
// being there.
void tst_Launcher::initTestCase()
{
    QVERIFY2(m_tree.whyNot().isEmpty(), qPrintable(m_tree.whyNot()));
    const QString bin = m_tree.path(QStringLiteral(VELMARO_INSTALL_BINDIR));
    m_launcher = bin + QStringLiteral("/velmaro-launcher");
    QFile player(bin + QStringLiteral("/velmaro"));
    QVERIFY(player.open(QIODevice::WriteOnly));
    QVERIFY(player.write(fakePlayer) == fakePlayer.size());
    // Closing writes out the buffered script and gives up the write handle; Linux refuses to
    // execute a file that is still open for writing.
    player.close();
    // Mode 0755. A newly created file has no execute bit, and the script could not be run without
    // one.
    QVERIFY(player.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                  | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                  | QFile::ExeOther));
}

// Each row describes a home, an environment and a way to start the launcher, then the folder the
// player must find itself in. That is the named music folder if it can be had, else the home, else
// the folder the launcher was started from.
void tst_Launcher::startsInTheMusicFolder_data()
{
    QTest::addColumn<QByteArray>("userDirs"); // home/.config/user-dirs.dirs, none when empty
    QTest::addColumn<QByteArrayList>("folders");
    QTest::addColumn<bool>("withXdgUserDir");
    QTest::addColumn<bool>("withHome");
    QTest::addColumn<Reach>("reach");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected"); // relative to the tree; the player's folder

    // $HOME stays literal in the file and is resolved against the HOME that the test sets, so it
    // leads to home/Musique in the row's own tree.
    const QByteArray musique = "XDG_MUSIC_DIR=\"$HOME/Musique\"\n";
    // start/ belongs in every list: it is the working directory of the run, and QProcess cannot
    // start a program in a folder that does not exist.
    const QByteArrayList home = {"home/", "start/"};
    const QByteArrayList withMusic = {"home/Musique/", "start/"};

    QTest::newRow("music folder named and present")
        << musique << withMusic << true << true << Reach::Directly << QStringList()
        << QByteArray("home/Musique");
    QTest::newRow("music folder named but missing")
        << musique << home << true << true << Reach::Directly << QStringList()
        << QByteArray("home");
    QTest::newRow("music folder with blanks and accents")
        << QByteArray("XDG_MUSIC_DIR=\"$HOME/Ma musique à moi\"\n")
        << QByteArrayList{"home/Ma musique à moi/", "start/"} << true << true << Reach::Directly
        << QStringList() << QByteArray("home/Ma musique à moi");
    // home/Musique exists here, yet the home is expected: a folder counts only when the user's
    // settings name it.
    QTest::newRow("no user folders file") << QByteArray() << withMusic << true << true
                                          << Reach::Directly << QStringList() << QByteArray("home");
    QTest::newRow("xdg-user-dir not installed")
        << musique << withMusic << false << true << Reach::Directly << QStringList()
        << QByteArray("home");
    // Without HOME, xdg-user-dir would read the passwd user's own folders: leave it out.
    QTest::newRow("no home") << QByteArray() << home << false << false << Reach::Directly
                             << QStringList() << QByteArray("start");
    QTest::newRow("reached through a symbolic link")
        << musique << withMusic << true << true << Reach::ThroughSymlink << QStringList()
        << QByteArray("home/Musique");
    // The blank in "a b" shows that arguments stay whole: split in two, it would come out of the
    // fake player as two lines.
    QTest::newRow("arguments go on to the player")
        << musique << withMusic << true << true << Reach::Directly
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                       QStringLiteral("a b")}
        << QByteArray("home/Musique");
}

void tst_Launcher::startsInTheMusicFolder()
{
    QFETCH(QByteArray, userDirs);
    QFETCH(QByteArrayList, folders);
    QFETCH(bool, withXdgUserDir);
    QFETCH(bool, withHome);
    QFETCH(Reach, reach);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);

    const QString xdgUserDir = QStandardPaths::findExecutable(QStringLiteral("xdg-user-dir"));
    // Only rows that need the tool are skipped; the others still run on a machine without it.
    if (withXdgUserDir && xdgUserDir.isEmpty())
        QSKIP("xdg-user-dir is not installed");

    TreeFixture tree(folders);
    QVERIFY(tree.isValid());
    const QString root = QFile::decodeName(tree.root());
    if (!userDirs.isEmpty())
        tree.add("home/.config/user-dirs.dirs", userDirs);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Values from the caller's session would win over the row's own: XDG_CONFIG_HOME, for one,
    // would lead xdg-user-dir away from home/.config. HOME is put back below only for the rows
    // that have one.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_MUSIC_DIR", "HOME"})
        env.remove(QString::fromLatin1(name));
    if (withHome)
        env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    if (!withXdgUserDir) {
        // Only what the launcher needs besides xdg-user-dir.
        tree.addFolder("tools/");
        for (const char *tool : {"dirname", "readlink"}) {
            const QString found = QStandardPaths::findExecutable(QString::fromLatin1(tool));
            QVERIFY(!found.isEmpty());
            QVERIFY(
                QFile::link(found, root + QStringLiteral("/tools/") + QString::fromLatin1(tool)));
        }
        // Replaces PATH altogether, so xdg-user-dir cannot be found even where it is installed.
        // The fake player still works: it names /bin/sh by its full path, and pwd and echo are
        // built into the shell.
        env.insert(QStringLiteral("PATH"), root + QStringLiteral("/tools"));
    }

    QString launcher = m_launcher;
    if (reach == Reach::ThroughSymlink) {
        tree.addFolder("home/bin/");
        launcher = root + QStringLiteral("/home/bin/velmaro-launcher");
        QVERIFY(QFile::link(m_launcher, launcher));
    }

    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(root + QStringLiteral("/start"));
    run.start(launcher, arguments);
    QVERIFY(run.waitForFinished(30000));
    const QByteArray errors = run.readAllStandardError();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, errors.constData());
    // Success is not enough: a complaint from the shell, say about a tool it did not find, fails
    // the row too.
    QVERIFY2(errors.isEmpty(), errors.constData());

    const QStringList said =
        QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The fake player prints `pwd -P`, with symbolic links resolved, so the expected folder must
    // be resolved as well; the temporary folder may itself lie behind a link.
    const QString folder =
        QFileInfo(root + QLatin1Char('/') + QFile::decodeName(expected)).canonicalFilePath();
    QCOMPARE(said.value(0), folder);
    // Drops the folder in front and the empty piece after the last newline. With three arguments
    // the output splits into 5 pieces and mid(1, 3) keeps the arguments; with none it splits into
    // 2 and mid(1, 0) is empty.
    QCOMPARE(said.mid(1, said.size() - 2), arguments);
}

// A plan named relative to where the launcher was started still names it from the music folder;
// options and names of no file go on as they are.
void tst_Launcher::planNamedFromWhereItStarted()
{
    TreeFixture tree({"home/Musique/", "start/"});
    QVERIFY(tree.isValid());
    // The only plan that exists in start/; absent.m3u8 is never created, which is why it must come
    // out unchanged.
    tree.add("start/lundi.m3u8", "#EXTM3U\n");
    const QString root = QFile::decodeName(tree.root());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(root + QStringLiteral("/start"));
    run.start(m_launcher,
              {QStringLiteral("-platform"), QStringLiteral("offscreen"),
               QStringLiteral("lundi.m3u8"), QStringLiteral("absent.m3u8")});
    QVERIFY(run.waitForFinished(30000));
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
             run.readAllStandardError().constData());
    const QStringList said =
        QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'));
    const QString start = QFileInfo(root + QStringLiteral("/start")).canonicalFilePath();
    // Six pieces, of which mid(1, 4) keeps the four arguments. The player's folder, the first
    // piece, is not compared here.
    QCOMPARE(said.mid(1, said.size() - 2),
             (QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                          start + QStringLiteral("/lundi.m3u8"), QStringLiteral("absent.m3u8")}));
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_Launcher)
#include "tst_launcher.moc"
