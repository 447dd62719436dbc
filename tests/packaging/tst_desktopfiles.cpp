// SPDX-License-Identifier: GPL-3.0-or-later
#include "installeddesktop.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString appId = QStringLiteral("org.example.Velmaro");
const QString bindir = QStringLiteral(VELMARO_INSTALL_BINDIR);
const QString datadir = QStringLiteral(VELMARO_INSTALL_DATADIR);
const QString mandir = QStringLiteral(VELMARO_INSTALL_MANDIR);
const QString docdir = QStringLiteral(VELMARO_INSTALL_DOCDIR);

QString desktopEntry()
{
    return datadir + QStringLiteral("/applications/") + appId + QStringLiteral(".desktop");
}

// The value of one key of the [Desktop Entry] group, as the file spells it.
QString desktopValue(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = key.toUtf8() + '=';
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()));
    }
    return {};
}

} // namespace

class tst_DesktopFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installed_data();
    void installed();
    void entryStartsTheLauncherWithTheAppIcon();
    void entryOpensLessonPlans();
    void validates_data();
    void validates();

private:
    InstalledDesktop m_tree;
};

void tst_DesktopFiles::initTestCase()
{
    QVERIFY2(m_tree.whyNot().isEmpty(), qPrintable(m_tree.whyNot()));
}

void tst_DesktopFiles::installed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<int>("pixels"); // the square size of a PNG icon, 0 for other files

    const QString icons = datadir + QStringLiteral("/icons/hicolor/");
    QTest::newRow("launcher") << bindir + QStringLiteral("/velmaro-launcher") << true << 0;
    QTest::newRow("desktop entry") << desktopEntry() << false << 0;
    QTest::newRow("metainfo") << datadir + QStringLiteral("/metainfo/") + appId
            + QStringLiteral(".metainfo.xml")
                              << false << 0;
    QTest::newRow("scalable icon")
        << icons + QStringLiteral("scalable/apps/") + appId + QStringLiteral(".svg") << false << 0;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1x%1/apps/").arg(size);
        QTest::addRow("%d px icon", size)
            << icons + folder + appId + QStringLiteral(".png") << false << size;
    }
    QTest::newRow("manual page of the player")
        << mandir + QStringLiteral("/man1/velmaro.1.gz") << false << 0;
    QTest::newRow("manual page of the launcher")
        << mandir + QStringLiteral("/man1/velmaro-launcher.1.gz") << false << 0;
    QTest::newRow("manual page of the variants' command line")
        << mandir + QStringLiteral("/man1/velmaro-variants.1.gz") << false << 0;
    QTest::newRow("copyright") << docdir + QStringLiteral("/copyright") << false << 0;
    QTest::newRow("changelog") << docdir + QStringLiteral("/changelog.Debian.gz") << false << 0;
}

void tst_DesktopFiles::installed()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    QFETCH(int, pixels);

    const QFileInfo file(m_tree.path(path));
    QVERIFY2(file.isFile(), qPrintable(path + QStringLiteral(" is not installed")));
    QVERIFY(file.size() > 0);
    QCOMPARE(file.isExecutable(), executable);
    if (pixels > 0) {
        QImageReader icon(file.filePath());
        QCOMPARE(icon.format(), QByteArray("png"));
        QCOMPARE(icon.size(), QSize(pixels, pixels));
    }
}

// The menu entry must start the launcher (the player alone would list whatever folder the
// desktop starts it in) and name the icon by the application's ID, as the icon theme files it.
void tst_DesktopFiles::entryStartsTheLauncherWithTheAppIcon()
{
    const QString entry = m_tree.path(desktopEntry());
    const QString exec = desktopValue(entry, QStringLiteral("Exec"));
    QCOMPARE(exec.section(QLatin1Char(' '), 0, 0), QStringLiteral("velmaro-launcher"));
    QVERIFY(QFileInfo(m_tree.path(bindir + QStringLiteral("/velmaro-launcher"))).isExecutable());
    QCOMPARE(desktopValue(entry, QStringLiteral("Icon")), appId);
}

// The file manager offers the program for M3U playlists (lesson plans) and hands it the file.
void tst_DesktopFiles::entryOpensLessonPlans()
{
    const QString entry = m_tree.path(desktopEntry());
    QCOMPARE(desktopValue(entry, QStringLiteral("Exec")), QStringLiteral("velmaro-launcher %f"));
    const QStringList types =
        desktopValue(entry, QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const char *type : {"audio/x-mpegurl", "audio/mpegurl", "application/vnd.apple.mpegurl"})
        QVERIFY2(types.contains(QLatin1String(type)), type);
}

void tst_DesktopFiles::validates_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("desktop entry")
        << QStringLiteral("desktop-file-validate") << QStringList{m_tree.path(desktopEntry())};
    // The whole tree, so that the metainfo's launchable is checked against the desktop entry
    // too; --strict fails on warnings and infos, not only on errors.
    QTest::newRow("metainfo") << QStringLiteral("appstreamcli")
                              << QStringList{QStringLiteral("validate-tree"),
                                             QStringLiteral("--no-net"), QStringLiteral("--strict"),
                                             m_tree.prefix()};
}

void tst_DesktopFiles::validates()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        QSKIP(qPrintable(program + QStringLiteral(" is not installed")));
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(found, arguments);
    QVERIFY(run.waitForFinished(60000));
    const QString said = QString::fromUtf8(run.readAll());
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(said));
    // desktop-file-validate reports warnings and hints with success: any word from it is a finding.
    if (program == QStringLiteral("desktop-file-validate"))
        QVERIFY2(said.trimmed().isEmpty(), qPrintable(said));
}

QTEST_GUILESS_MAIN(tst_DesktopFiles)
#include "tst_desktopfiles.moc"
