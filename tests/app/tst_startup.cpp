// SPDX-License-Identifier: GPL-3.0-or-later
// What the program does before its window: the command line answered without a display (the
// built program itself is run), and the folder a plan opened from the command line starts in.
#include <app/startfolder.h>

#include "fixture.h"

#include <QDir>
#include <QProcess>
#include <QTest>

// Checks what happens before a window exists, in three data-driven or direct tests. One runs the
// built program as a child process and judges it by its exit code and its two output streams. The
// others call the start folder functions in this process: startFolderForPlan on a plan written
// into a temporary tree, and absoluteFromHere on plain paths. Each _data function fills the table
// whose rows the test of the same name fetches, one run per row, so column names and types must
// match the QFETCH lines.
class tst_Startup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0
                              << QStringLiteral("-h, --help     Affiche cette aide et s'arrête.")
                              << QString();
        QTest::newRow("help, short")
            << QStringList{"-h"} << 0 << QStringLiteral("[options] [PROGRAMME]") << QString();
        QTest::newRow("version") << QStringList{"--version"} << 0
                                 << QStringLiteral("velmaro 1.01\n") << QString();
        QTest::newRow("an unknown option")
            << QStringList{"--bogus"} << 2 << QString()
            << QStringLiteral(
                   "velmaro : Option inconnue \"bogus\".\nEssayez « velmaro --help ».\n");
        QTest::newRow("two plans")
            << QStringList{"a.m3u8", "b.m3u8"} << 2 << QString()
            << QStringLiteral("velmaro : un seul programme à la fois, pas 2.\n");
    }
    // No display at all: none of these may need one.
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess velmaro;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child inherits the rest of the environment; without these three variables it is told
        // of no X11 or Wayland display, nor of a Qt platform to use instead.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        // The expected texts are French, so the locale is fixed whatever the machine's own; LC_ALL
        // overrides LANG and the single LC_ variables.
        env.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("fr_FR.UTF-8"));
        velmaro.setProcessEnvironment(env);
        velmaro.start(QStringLiteral(VELMARO_BINARY), arguments);
        // False after 60 s or when the binary could not be started; the streams and the exit code
        // are complete only once the process has ended.
        QVERIFY(velmaro.waitForFinished(60000));
        const QString said = QString::fromUtf8(velmaro.readAllStandardOutput());
        const QString complained = QString::fromUtf8(velmaro.readAllStandardError());
        // Compared before the exit code, which means nothing after a crash.
        QCOMPARE(velmaro.exitStatus(), QProcess::NormalExit);
        QCOMPARE(velmaro.exitCode(), exitCode);
        // A success may print more than the row quotes, so its text is looked for anywhere in the
        // output; an error has to come first on the error stream.
        if (exitCode == 0)
            QVERIFY2(said.contains(out), qPrintable(said));
        else
            QVERIFY2(complained.startsWith(err), qPrintable(complained));
        // The two failing rows expect no output text, and for them standard output has to stay
        // empty.
        if (out.isEmpty())
            QCOMPARE(said, QString());
    }

    void planFolder_data()
    {
        QTest::addColumn<QByteArray>("plan"); // its file, in the fixture's tree
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QByteArray>("here"); // the working folder, in the tree
        QTest::addColumn<QByteArray>("folder"); // where the window starts, in the tree
        QTest::newRow("started in the music folder")
            << QByteArray("Musique/Lundi.m3u8") << QByteArray("Valses/Valse.wav\n")
            << QByteArray("Musique") << QByteArray("Musique");
        // The items lie in Ailleurs/Valses and in Ailleurs itself, so the deepest folder holding
        // both is Ailleurs.
        QTest::newRow("a plan elsewhere, its items beside it")
            << QByteArray("Ailleurs/Lundi.m3u8") << QByteArray("Valses/Valse.wav\nTango.wav\n")
            << QByteArray("Maison") << QByteArray("Ailleurs");
        // Valses and Tangos have only Musique in common, and the ../ steps are taken from the
        // plan's folder, not from Maison.
        QTest::newRow("its items in another folder, named from the plan")
            << QByteArray("Plans/Lundi.m3u8")
            << QByteArray("../Musique/Valses/Valse.wav\n../Musique/Tangos/Tango.wav\n")
            << QByteArray("Maison") << QByteArray("Musique");
        QTest::newRow("one folder of items")
            << QByteArray("Plans/Lundi.m3u8") << QByteArray("../Musique/Valses/Valse.wav\n")
            << QByteArray("Maison") << QByteArray("Musique/Valses");
        // Same plan and item as the row above; only the working folder differs. As Musique already
        // holds the item, it is kept instead of the deeper Musique/Valses.
        QTest::newRow("items below the working folder, the plan elsewhere")
            << QByteArray("Plans/Lundi.m3u8") << QByteArray("../Musique/Valses/Valse.wav\n")
            << QByteArray("Musique") << QByteArray("Musique");
        QTest::newRow("no items") << QByteArray("Plans/Lundi.m3u8") << QByteArray("#EXTM3U\n")
                                  << QByteArray("Maison") << QByteArray("Maison");
        // Empty items mean that the plan is never written, so this is a missing file, unlike the
        // row above, whose plan exists but names nothing.
        QTest::newRow("no plan") << QByteArray("Plans/Absent.m3u8") << QByteArray()
                                 << QByteArray("Maison") << QByteArray("Maison");
    }
    void planFolder()
    {
        QFETCH(QByteArray, plan);
        QFETCH(QByteArray, items);
        QFETCH(QByteArray, here);
        QFETCH(QByteArray, folder);
        TreeFixture tree;
        // The same four folders for every row, Maison included, where no row puts a plan. The
        // audio files named by the plans are not added here.
        for (const char *f : {"Musique/", "Ailleurs/", "Plans/", "Maison/"})
            tree.add(f);
        if (!items.isEmpty())
            tree.add(plan, items);
        const QByteArray root = tree.root();
        // Rows hold paths relative to the tree; both arguments and the expected folder get its
        // root, so absolute paths are compared.
        QCOMPARE(startFolderForPlan(root + '/' + plan, root + '/' + here), root + '/' + folder);
    }

    void absolutePaths()
    {
        QCOMPARE(absoluteFromHere("Plans/Lundi.m3u8", "/home/prof"),
                 QByteArray("/home/prof/Plans/Lundi.m3u8"));
        // A path that is already absolute comes back unchanged, whatever the folder.
        QCOMPARE(absoluteFromHere("/srv/Lundi.m3u8", "/home/prof"), QByteArray("/srv/Lundi.m3u8"));
    }
};

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
