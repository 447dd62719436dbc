// SPDX-License-Identifier: GPL-3.0-or-later
// Who may reach the phone's page at all, and under which names.
#include <phone/network.h>
#include <phone/requestrules.h>

#include <QTest>

using namespace Phone;

// Checks two layers of rules, each with a table of cases: which client addresses a LocalNetwork
// admits, and which Host and Origin headers the request rules accept. The network and the set of
// own names are filled in by hand, so the results do not depend on the machine's real interfaces
// and no socket is opened.
class TestRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clientsOfTheOwnSubnetsOnly_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("same /24") << "192.168.1.37" << true;
        QTest::newRow("the machine itself") << "192.168.1.10" << true;
        QTest::newRow("the next /24") << "192.168.2.37" << false;
        QTest::newRow("a school's /16") << "10.20.200.4" << true;
        QTest::newRow("outside the /16") << "10.21.0.4" << false;
        QTest::newRow("the internet") << "8.8.8.8" << false;
        // Loopback lies in neither subnet below, yet has to be admitted, over IPv4 and IPv6 alike.
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("another loopback address") << "127.0.0.9" << true;
        QTest::newRow("IPv4 mapped in IPv6") << "::ffff:192.168.1.37" << true;
        QTest::newRow("IPv6 loopback") << "::1" << true;
        QTest::newRow("IPv6 outside") << "2001:db8::1" << false;
    }
    void clientsOfTheOwnSubnetsOnly()
    {
        QFETCH(QString, client);
        QFETCH(bool, admitted);
        LocalNetwork network;
        network.addresses = {QHostAddress(QStringLiteral("192.168.1.10")),
                             QHostAddress(QStringLiteral("10.20.0.3"))};
        network.subnets = {{QHostAddress(QStringLiteral("192.168.1.10")), 24},
                           {QHostAddress(QStringLiteral("10.20.0.3")), 16}};
        QCOMPARE(network.admits(QHostAddress(client)), admitted);
    }

    // The two answers are independent: sameOrigin() compares the origin with the host the request
    // itself names, hostAllowed() compares that host with the machine's own names. A foreign name
    // used in both headers is thus of the same origin, and only the host check turns it down.
    void hostsAndOrigins_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("origin");
        QTest::addColumn<bool>("hostAllowed");
        QTest::addColumn<bool>("sameOrigin");
        QTest::newRow("own address") << QByteArray("192.168.1.10:47321")
                                     << QByteArray("http://192.168.1.10:47321") << true << true;
        QTest::newRow("network name, any case")
            << QByteArray("Salle.LOCAL:47321") << QByteArray("http://salle.local:47321") << true
            << true;
        QTest::newRow("other port") << QByteArray("192.168.1.10:80")
                                    << QByteArray("http://192.168.1.10:80") << false << true;
        QTest::newRow("rebound name") << QByteArray("evil.example:47321")
                                      << QByteArray("http://evil.example:47321") << false << true;
        QTest::newRow("origin of another page")
            << QByteArray("192.168.1.10:47321") << QByteArray("http://evil.example") << true
            << false;
        QTest::newRow("https origin") << QByteArray("192.168.1.10:47321")
                                      << QByteArray("https://192.168.1.10:47321") << true << false;
        QTest::newRow("null origin")
            << QByteArray("192.168.1.10:47321") << QByteArray("null") << true << false;
        QTest::newRow("empty") << QByteArray() << QByteArray("http://") << false << false;
    }
    void hostsAndOrigins()
    {
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, origin);
        QFETCH(bool, hostAllowed);
        QFETCH(bool, sameOrigin);
        // Names carry the port and are in lower case; "Salle.LOCAL:47321" must match all the same,
        // while port 80 on the right address must not.
        const QSet<QByteArray> own{"192.168.1.10:47321", "salle.local:47321"};
        QCOMPARE(Rules::hostAllowed(host, own), hostAllowed);
        QCOMPARE(Rules::sameOrigin(origin, host), sameOrigin);
    }
};

QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
