// SPDX-License-Identifier: GPL-3.0-or-later
// The window driven from afar over a bus of the test's own: what a remote reads of it, and
// requests that take the window's own paths (a click on the background, a press on the bar,
// the window manager's close), never a second message box.
#include "playfixture.h"

#include <app/remotes/mprisbridge.h>
#include <app/window/unit1.h>
#include <audio/mediaplayer.h>
#include <mpris/service.h>
#include <privatebus.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>

#include <unistd.h>

using namespace Unit1;

namespace {
const QString Player = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString Root = QStringLiteral("org.mpris.MediaPlayer2");
} // namespace

class tst_RemoteControl : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<PlayFixture> m_fixture;
    std::unique_ptr<MprisBridge> m_remote;
    QDBusConnection m_client{QString()};
    int m_round = 0;

    void open(const QByteArrayList &files, int lengthMs)
    {
        m_fixture = std::make_unique<PlayFixture>(files, lengthMs);
        m_remote = std::make_unique<MprisBridge>(*m_fixture->form, m_fixture->parts.plan);
        const QString name = QStringLiteral("window%1").arg(++m_round);
        QVERIFY(m_bus->connect(name).isConnected());
        m_client = m_bus->connect(QStringLiteral("client%1").arg(m_round));
        QString why;
        QVERIFY2(m_remote->publish(name, &why), qPrintable(why));
    }
    QDBusMessage call(const QString &interface, const QString &method,
                      const QVariantList &arguments = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(
            m_remote->busName(), Mpris::Service::ObjectPath, interface, method);
        m.setArguments(arguments);
        return callAndWait(m_client, m);
    }
    QVariant property(const QString &name)
    {
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {Player, name});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QVariantMap metadata() { return qdbus_cast<QVariantMap>(property(QStringLiteral("Metadata"))); }
    QDBusObjectPath trackId()
    {
        return metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
    }

private Q_SLOTS:
    void init()
    {
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY(m_bus->isRunning());
    }
    void cleanup()
    {
        m_remote.reset();
        m_fixture.reset();
        m_client = QDBusConnection(QString());
        m_bus.reset();
    }

    // What a remote shows of the chosen music: the title as the window shows it, the folder,
    // the file and its length; names that are not UTF-8 read as the window shows them.
    void metadataOfTheChoice_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("music");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain file")
            << QByteArray("Valses/Valse.wav") << QByteArray("Valses/") << QByteArray("Valse")
            << QStringLiteral("Valse") << QStringLiteral("Valses")
            << QStringLiteral("/Valses/Valse.wav");
        QTest::newRow("the default first")
            << QByteArray("Bal/Valses/Valse_ 120.wav") << QByteArray("Bal/Valses/")
            << QByteArray("Valse") << QStringLiteral("Valse  120") << QStringLiteral("Bal/Valses")
            << QStringLiteral("/Bal/Valses/Valse_%20120.wav");
        QTest::newRow("Windows-1252 names")
            << QByteArray("Caf\xe9/Caf\xe9_100.wav") << QByteArray("Caf\xe9/")
            << QByteArray("Caf\xe9") << QStringLiteral("Café 100") << QStringLiteral("Café")
            << QStringLiteral("/Caf%E9/Caf%E9_100.wav");
        QTest::newRow("UTF-8 names")
            << QByteArray("\xc3\x89t\xc3\xa9/\xc3\x89t\xc3\xa9.wav")
            << QByteArray("\xc3\x89t\xc3\xa9/") << QByteArray("\xc3\x89t\xc3\xa9")
            << QStringLiteral("Été") << QStringLiteral("Été")
            << QStringLiteral("/%C3%89t%C3%A9/%C3%89t%C3%A9.wav");
    }
    void metadataOfTheChoice()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, music);
        QFETCH(QString, title);
        QFETCH(QString, album);
        QFETCH(QString, url);
        open({file}, 1500);
        QCOMPARE(property(QStringLiteral("CanPlay")), QVariant(false));
        QCOMPARE(metadata(), QVariantMap());
        m_fixture->choose(folder, music);
        QCOMPARE(property(QStringLiteral("CanPlay")), QVariant(true));
        const QVariantMap m = metadata();
        QCOMPARE(m.value(QStringLiteral("xesam:title")).toString(), title);
        QCOMPARE(m.value(QStringLiteral("xesam:album")).toString(), album);
        const QString root = QString::fromLatin1(m_fixture->tree.root().toPercentEncoding("/"));
        QCOMPARE(m.value(QStringLiteral("xesam:url")).toString(),
                 QStringLiteral("file://") + root + url);
        QCOMPARE(m.value(QStringLiteral("mpris:length")), QVariant(qlonglong(1'500'000)));
    }

    // PlayPause is a click on the background: it starts with the now-playing line, and stops.
    void playPause()
    {
        open({"Valses/Valse.wav"}, 2000);
        TForm1 &w = *m_fixture->form;
        QCOMPARE(call(Player, QStringLiteral("PlayPause")).type(), QDBusMessage::ErrorMessage);
        QCOMPARE(Joue, 0);
        m_fixture->choose("Valses/", "Valse");
        QCOMPARE(call(Player, QStringLiteral("PlayPause")).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(Joue, 1);
        QVERIFY(w.Label_Joue->isVisible());
        QCOMPARE(property(QStringLiteral("PlaybackStatus")), QVariant(QStringLiteral("Playing")));
        call(Player, QStringLiteral("Play"));
        QCOMPARE(Joue, 1);
        call(Player, QStringLiteral("PlayPause"));
        QCOMPARE(Joue, 0);
        QVERIFY(!w.Label_Joue->isVisible());
        QCOMPARE(property(QStringLiteral("PlaybackStatus")), QVariant(QStringLiteral("Stopped")));
        call(Player, QStringLiteral("Play"));
        QCOMPARE(Joue, 1);
        call(Player, QStringLiteral("Pause"));
        QCOMPARE(Joue, 0);
    }

    // A position is the start point at that millisecond, and the jump while playing; stopped,
    // the next start begins there.
    void positions()
    {
        open({"Valses/Valse.wav"}, 2000);
        TForm1 &w = *m_fixture->form;
        m_fixture->choose("Valses/", "Valse");
        call(Player, QStringLiteral("Seek"), {qlonglong(1'000'000)});
        QCOMPARE(Debut, 500);
        QCOMPARE(w.ButtonDebut->text(), QStringLiteral("50%"));
        QCOMPARE(property(QStringLiteral("Position")), QVariant(qlonglong(1'000'000)));
        call(Player, QStringLiteral("Play"));
        QCOMPARE(w.MediaPlayer->Position(), 1000);
        call(Player, QStringLiteral("SetPosition"),
             {QVariant::fromValue(trackId()), qlonglong(500'000)});
        QCOMPARE(Debut, 250);
        QCOMPARE(w.ButtonDebut->text(), QStringLiteral("25%"));
        QCOMPARE(w.MediaPlayer->Position(), 500);
        QCOMPARE(property(QStringLiteral("Position")), QVariant(qlonglong(500'000)));
        // Past the end: its last millisecond.
        call(Player, QStringLiteral("Seek"), {qlonglong(60'000'000)});
        QCOMPARE(Debut, 999);
        QCOMPARE(w.MediaPlayer->Position(), 1999);
        QCOMPARE(Joue, 1);
    }

    // A jump is told once, with the new position, whether it was asked from afar or made in
    // the window.
    void jumpsTold()
    {
        open({"Valses/Valse.wav"}, 2000);
        TForm1 &w = *m_fixture->form;
        m_fixture->choose("Valses/", "Valse");
        call(Player, QStringLiteral("Play"));
        QSignalSpy seeked(&m_remote->state(), &Mpris::PlayerState::seeked);
        w.ProgressBarMouseDown(w.ProgressBar, Qt::LeftButton, Qt::NoModifier, 500, 0);
        QCOMPARE(seeked.size(), 1);
        QCOMPARE(seeked.at(0).at(0).value<int64_t>(), 1'000'000);
        call(Player, QStringLiteral("SetPosition"),
             {QVariant::fromValue(trackId()), qlonglong(500'000)});
        QCOMPARE(seeked.size(), 2);
        QCOMPARE(seeked.at(1).at(0).value<int64_t>(), 500'000);
    }

    // The end of the music reads as stopped.
    void endOfTheMusic()
    {
        open({"Valses/Valse.wav"}, 300);
        m_fixture->choose("Valses/", "Valse");
        call(Player, QStringLiteral("Play"));
        QCOMPARE(property(QStringLiteral("PlaybackStatus")), QVariant(QStringLiteral("Playing")));
        for (int i = 0; i < 5 && Joue; ++i)
            m_fixture->tick();
        QCOMPARE(Joue, 0);
        QCOMPARE(property(QStringLiteral("PlaybackStatus")), QVariant(QStringLiteral("Stopped")));
    }

    // A start that fails shows its message once; what arrives meanwhile is refused, and the
    // caller of the start has its answer already.
    void oneMessageBoxAtATime()
    {
        open({"Valses/"}, 1000);
        m_fixture->choose("Valses/", "Perdue");
        int boxes = 0;
        QDBusMessage meanwhile;
        // The user, who reads each box and closes it; a request from afar comes meanwhile.
        QTimer user;
        user.setInterval(10);
        connect(&user, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            ++boxes;
            meanwhile = call(Player, QStringLiteral("PlayPause"));
            box->button(QMessageBox::Ok)->click();
        });
        user.start();
        QDBusPendingCall started = m_client.asyncCall(QDBusMessage::createMethodCall(
            m_remote->busName(), Mpris::Service::ObjectPath, Player, QStringLiteral("Play")));
        QTRY_VERIFY(started.isFinished());
        QVERIFY(!started.isError());
        QTRY_COMPARE(boxes, 1);
        QTRY_COMPARE(meanwhile.errorName(), QStringLiteral("org.example.Velmaro.Error.Busy"));
        QCOMPARE(Joue, 0);
        QTest::qWait(50);
        QCOMPARE(boxes, 1);
    }

    // Without a session bus the window plays as ever, and says so in one line on stderr.
    void noSessionBus()
    {
        m_fixture = std::make_unique<PlayFixture>(QByteArrayList{"Valses/Valse.wav"}, 1000);
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        QTemporaryFile said;
        QVERIFY(said.open());
        const int stderrWas = dup(STDERR_FILENO);
        dup2(said.handle(), STDERR_FILENO);
        m_remote = startMprisBridge(*m_fixture->form, m_fixture->parts.plan);
        std::fflush(stderr);
        dup2(stderrWas, STDERR_FILENO);
        close(stderrWas);
        said.seek(0);
        const QList<QByteArray> lines = said.readAll().split('\n');
        QCOMPARE(lines.size(), 2); // one line and its end
        QVERIFY2(
            lines.at(0).startsWith("velmaro: no media keys or remote control from the desktop"),
            lines.at(0).constData());
        QVERIFY(m_remote->busName().isEmpty());
        m_fixture->choose("Valses/", "Valse");
        m_fixture->form->FormClick(nullptr);
        QCOMPARE(Joue, 1);
    }

    // Quit closes the window as the window manager's close does; Raise brings it back.
    void raiseAndQuit()
    {
        open({"Valses/Valse.wav"}, 1000);
        TForm1 &w = *m_fixture->form;
        w.showMinimized();
        QTRY_VERIFY(w.isMinimized());
        call(Root, QStringLiteral("Raise"));
        QTRY_VERIFY(!w.isMinimized());
        QVERIFY(w.isVisible());
        call(Root, QStringLiteral("Quit"));
        QTRY_VERIFY(!w.isVisible());
    }
};

QTEST_MAIN(tst_RemoteControl)
#include "tst_remotecontrol.moc"
