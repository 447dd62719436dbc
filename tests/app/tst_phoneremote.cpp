// SPDX-License-Identifier: GPL-3.0-or-later
// The phone's page as the window drives it: off until turned on and remembered in the user's
// configuration, a taken port said in French, and a paired page's GO and stop taking the
// window's own paths while the page is told what the window shows.
#include "playfixture.h"

#include <app/lessonplan/planrun.h>
#include <app/phoneremote/phoneremote.h>
#include <app/phoneremote/phonewindow.h>
#include <app/remotes/mprisbridge.h>
#include <app/window/listmenu.h>
#include <app/window/unit1.h>
#include <httpclient.h>
#include <phone/network.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

using namespace Unit1;

class tst_PhoneRemote : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlayFixture> m_fixture;
    std::unique_ptr<MprisBridge> m_remote;

    static QString configFile()
    {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Velmaro/velmaro.conf");
    }
    static QVariant saved()
    {
        return QSettings(configFile(), QSettings::IniFormat)
            .value(QStringLiteral("telecommande/active"));
    }
    std::unique_ptr<PhoneRemote> remote()
    {
        auto phone = std::make_unique<PhoneRemote>(*m_fixture->form, m_remote->state(),
                                                   m_fixture->parts.plan);
        phone->showCounts(m_fixture->parts.counts);
        return phone;
    }

    // A phone paired as the page does it; its cookie.
    static QByteArray pairPhone(PhoneRemote &phone)
    {
        const QString url = phone.pairingUrl();
        const quint16 port =
            quint16(url.section(QLatin1Char(':'), 2).section(QLatin1Char('/'), 0, 0).toUInt());
        const QByteArray host = "127.0.0.1:" + QByteArray::number(port);
        const QByteArray body =
            "{\"secret\":\"" + url.section(QStringLiteral("#"), 1).toLatin1() + "\"}";
        const Reply paired = exchange(
            port,
            "POST /api/pair HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host
                + "\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        QCoreApplication::processEvents(); // the server's word that a phone paired
        return paired.status == 200 ? paired.cookie() : QByteArray();
    }
    static QWidget *phoneWindow()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("PhoneWindow") && w->isVisible())
                return w;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A configuration of the test's own (CTest names the folder).
        QVERIFY(!qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"));
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).removeRecursively();
    }
    void init()
    {
        qputenv("VELMARO_PHONE_PORT", "0");
        m_fixture = std::make_unique<PlayFixture>(QByteArrayList{"Valses/Valse.wav"}, 3000);
        m_remote = std::make_unique<MprisBridge>(*m_fixture->form, m_fixture->parts.plan);
    }
    void cleanup()
    {
        m_remote.reset();
        m_fixture.reset();
        QFile::remove(configFile());
    }

    // The menu outlives the remote: its entry must not call a remote that is gone.
    void theMenuEntryLeavesWithTheRemote()
    {
        const auto entries = [this] {
            int n = 0;
            for (const QAction *a : m_fixture->form->MusicsMenu->actions())
                n += a->text() == QStringLiteral("Télécommande par téléphone…");
            return n;
        };
        {
            const auto phone = remote();
            QCOMPARE(entries(), 1);
        }
        QCOMPARE(entries(), 0);
    }

    void offUntilTurnedOnAndRemembered()
    {
        {
            const auto phone = remote();
            QVERIFY(!phone->isOn());
            QVERIFY(phone->pairingUrl().isEmpty());
            QVERIFY(!QFile::exists(configFile()));
            phone->setOn(true);
            QVERIFY(phone->isOn());
            QCOMPARE(saved(), QVariant(QStringLiteral("true")));
        }
        {
            // The next run starts it by itself, until it is turned off.
            const auto phone = remote();
            QVERIFY(phone->isOn());
            QVERIFY(phone->pairingUrl().startsWith(QStringLiteral("http://")));
            phone->setOn(false);
            QVERIFY(!phone->isOn());
            QCOMPARE(saved(), QVariant(QStringLiteral("false")));
        }
        QVERIFY(!remote()->isOn());
    }

    void aTakenPortIsSaid()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::AnyIPv4));
        qputenv("VELMARO_PHONE_PORT", QByteArray::number(other.serverPort()));
        const auto phone = remote();
        phone->setOn(true);
        QVERIFY(phone->isOn());
        QVERIFY2(phone->message().startsWith(QStringLiteral("Le port %1 est pris par un autre "
                                                            "programme : la télécommande écoute "
                                                            "sur le port ")
                                                 .arg(other.serverPort())),
                 qPrintable(phone->message()));
    }

    // No network, a network found, an address that changes: said in the window, and the code
    // follows the address.
    void networkChangesAreSaid()
    {
        Phone::LocalNetwork network; // outlives the remote that reads it
        const auto phone = remote();
        phone->setOn(true);
        QSignalSpy changed(phone.get(), &PhoneRemote::changed);
        phone->setNetworkReader([&network] { return network; });
        const QString none = QStringLiteral("Aucun réseau : un téléphone ne peut pas joindre cet "
                                            "ordinateur. Reliez-le au Wi-Fi de la salle.");
        QVERIFY(phone->message().contains(none));
        QVERIFY(phone->pairingUrl().startsWith(QStringLiteral("http://127.0.0.1:")));

        network.addresses = {QHostAddress(QStringLiteral("192.168.1.10"))};
        network.subnets = {{QHostAddress(QStringLiteral("192.168.1.10")), 24}};
        changed.clear();
        phone->setNetworkReader([&network] { return network; });
        QVERIFY(!phone->message().contains(none));
        QVERIFY(phone->pairingUrl().startsWith(QStringLiteral("http://192.168.1.10:")));
        QVERIFY(!changed.isEmpty());

        network.addresses = {QHostAddress(QStringLiteral("10.0.0.7"))};
        network.subnets = {{QHostAddress(QStringLiteral("10.0.0.7")), 8}};
        phone->setNetworkReader([&network] { return network; });
        QVERIFY2(phone->message().contains(QStringLiteral(
                     "L'adresse de cet ordinateur sur le réseau a changé : scannez le nouveau "
                     "code.")),
                 qPrintable(phone->message()));
        QVERIFY(phone->pairingUrl().startsWith(QStringLiteral("http://10.0.0.7:")));
    }

    // Tab goes through the switch, each phone's "Oublier", then "Oublier tous" and "Fermer".
    void theWindowsTabOrder()
    {
        const auto phone = remote();
        phone->setOn(true);
        QVERIFY(!pairPhone(*phone).isEmpty());
        phone->showWindow();
        QVERIFY(!pairPhone(*phone).isEmpty()); // while the window is open
        QWidget *window = phoneWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        const auto rowsShown = [window] {
            int n = 0;
            for (const QAbstractButton *b : window->findChildren<QAbstractButton *>())
                n += b->isVisible() && b->accessibleName().startsWith(QStringLiteral("Oublier"));
            return n;
        };
        QTRY_COMPARE(rowsShown(), 2);
        auto *toggle = window->findChild<QCheckBox *>();
        toggle->setFocus();
        QStringList round;
        for (int i = 0; i < 5; ++i) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            const auto *button = qobject_cast<QAbstractButton *>(focused);
            round << (button && !button->accessibleName().isEmpty() ? button->accessibleName()
                          : button                                  ? button->text()
                                                                    : QString());
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(round,
                 QStringList(
                     {QStringLiteral("Activer la télécommande par téléphone"),
                      QStringLiteral("Oublier Téléphone 1"), QStringLiteral("Oublier Téléphone 2"),
                      QStringLiteral("Oublier tous les téléphones"), QStringLiteral("Fermer")}));
    }

    // The whole title fits in the frame, and the window leaves the plan's line in sight; the
    // address shown lacks the secret, and the window says the code is needed.
    void theWindowsPlace()
    {
        const auto phone = remote();
        phone->setOn(true);
        phone->showWindow();
        QWidget *window = phoneWindow();
        QVERIFY(window);
        QFont bold = window->font();
        bold.setBold(true);
        QVERIFY2(window->width()
                     >= QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 120,
                 qPrintable(QString::number(window->width())));
        // Below the plan's line at the main window's right edge, the frame's title bar included;
        // whole on a screen too small for that.
        auto *phoneWindow = static_cast<PhoneWindow *>(window);
        phoneWindow->placeBeside(QRect(0, 28, 1280, 772), QRect(8, 178, 1176, 20),
                                 QRect(0, 0, 1280, 800));
        QCOMPARE(window->pos().y(), 206);
        QCOMPARE(window->pos().x() + window->width(), 1272);
        phoneWindow->placeBeside(QRect(0, 28, 1280, 772), QRect(8, 178, 1176, 20),
                                 QRect(0, 0, 800, 480));
        QCOMPARE(window->pos().x() + window->width(), 800);
        QCOMPARE(window->pos().y(), std::max(0, 480 - 32 - window->height()));

        QStringList texts;
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            if (label->isVisible())
                texts << label->text();
        }
        QVERIFY2(texts.contains(phone->address()), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(!phone->address().contains(QLatin1Char('#')));
        QVERIFY(texts.contains(QStringLiteral(
            "Cette adresse seule n'appaire pas un téléphone : il faut scanner le code.")));
    }

    // Once the plan's last item has played, the page says the plan is over, as the window's
    // line does, rather than "En attente" with the music still chosen.
    void thePageSaysThePlansEnd()
    {
        m_fixture->tree.add("Cours/jeudi.m3u8",
                            "#EXTM3U\n#PLAYLIST:Cours du jeudi\n#EXTINF:-1,Pliés\n"
                            "../Valses/Valse.wav\n");
        QCOMPARE(m_fixture->parts.plan->open("Cours/jeudi.m3u8"), QString());
        const auto phone = remote();
        phone->setOn(true);
        const QByteArray cookie = pairPhone(*phone);
        const quint16 port = quint16(QUrl(phone->pairingUrl()).port());
        OpenConnection push(port,
                            "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:"
                                + QByteArray::number(port) + "\r\nCookie: " + cookie + "\r\n\r\n");
        QVERIFY2(push.waitFor("\"heading\":\"En attente\",\"item\":\"Valse\","
                              "\"items\":[{\"label\":\"1/1 Pliés\""),
                 push.received().right(600).constData());
        m_fixture->form->RemoteClick(nullptr);
        QCOMPARE(Joue, 1);
        for (int ms = 0; ms <= 3200 && Joue; ms += 100)
            m_fixture->tick();
        QCOMPARE(Joue, 0);
        QTRY_COMPARE(m_fixture->parts.plan->line(), QStringLiteral("Programme terminé"));
        QVERIFY2(push.waitFor("\"heading\":\"Programme terminé\",\"item\":\"\","
                              "\"items\":[{\"label\":\"1/1 Pliés\",\"played\":true}],"
                              "\"label\":\"\""),
                 push.received().right(400).constData());
    }

    // GO on the page is a click on the background; the page is told at once.
    void thePageTakesTheWindowsPaths()
    {
        // The teacher's beats, every half second from 0.25 s, in bars of four.
        QFile beats("Valses/Valse.beats");
        QVERIFY(beats.open(QIODevice::WriteOnly));
        for (int k = 0; k < 6; ++k)
            beats.write(QByteArray::number(0.25 + 0.5 * k, 'f', 3) + '\t'
                        + QByteArray::number(k % 4 + 1) + '\n');
        beats.close();
        m_fixture->choose("Valses/", "Valse");
        const auto phone = remote();
        phone->setOn(true);
        const QString url = phone->pairingUrl();
        const quint16 port =
            quint16(url.section(QLatin1Char(':'), 2).section(QLatin1Char('/'), 0, 0).toUInt());
        const QByteArray host = "127.0.0.1:" + QByteArray::number(port);
        const QByteArray secret = url.section(QStringLiteral("#"), 1).toLatin1();
        auto post = [&](const QByteArray &path, const QByteArray &body, const QByteArray &cookie) {
            return "POST " + path + " HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host
                + "\r\nContent-Type: application/json\r\nCookie: " + cookie + "\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        };
        const Reply paired =
            exchange(port, post("/api/pair", "{\"secret\":\"" + secret + "\"}", {}));
        QCOMPARE(paired.status, 200);
        const QByteArray cookie = paired.cookie();
        OpenConnection push(port,
                            "GET /api/events HTTP/1.1\r\nHost: " + host + "\r\nCookie: " + cookie
                                + "\r\n\r\n");
        QVERIFY(push.waitFor("\"playing\":false"));
        QVERIFY(push.waitFor("\"item\":\"Valse — Valses\""));

        QCOMPARE(exchange(port, post("/api/action", R"({"action":"play"})", cookie)).status, 202);
        QTRY_COMPARE(Joue, 1);
        QVERIFY(m_fixture->form->Label_Joue->isVisible());
        QVERIFY(push.waitFor("\"playing\":true"));
        QVERIFY(push.waitFor("\"heading\":\"En cours\""));
        // The count of the phrase, as the window shows it.
        m_fixture->tick(800);
        QVERIFY(push.waitFor("\"count\":\"2\""));
        // Asked twice, it stays one play.
        QCOMPARE(exchange(port, post("/api/action", R"({"action":"play"})", cookie)).status, 202);
        QCoreApplication::processEvents(); // the request is queued before the answer is sent
        QCOMPARE(Joue, 1);

        // The tempo's − and +: the window's one command, told back to the page.
        QCOMPARE(exchange(port, post("/api/action", R"({"action":"slower"})", cookie)).status, 202);
        QTRY_COMPARE(m_fixture->form->state().tempo, 99);
        QVERIFY(push.waitFor("\"tempo\":99"));
        QCOMPARE(exchange(port, post("/api/action", R"({"action":"faster"})", cookie)).status, 202);
        QCOMPARE(exchange(port, post("/api/action", R"({"action":"faster"})", cookie)).status, 202);
        QTRY_COMPARE(m_fixture->form->state().tempo, 101);

        QCOMPARE(exchange(port, post("/api/action", R"({"action":"stop"})", cookie)).status, 202);
        QTRY_COMPARE(Joue, 0);
        QVERIFY(push.waitFor("\"heading\":\"En attente\""));
        QCOMPARE(phone->phones().size(), 1);
        phone->forgetAll();
        QVERIFY(phone->phones().isEmpty());
        QVERIFY(push.waitForEnd());
    }
};

QTEST_MAIN(tst_PhoneRemote)
#include "tst_phoneremote.moc"
