// SPDX-License-Identifier: GPL-3.0-or-later
#include "phone_remote.h"

#include <app/assembly.h>
#include <app/phoneremote/phoneremote.h>
#include <app/remotes/mprisbridge.h>
#include <app/window/unit1.h>

#include "remote_click.h"

#include "measure.h"
#include "monitor.h"
#include "tablerow.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// An empty cookie means that pairing failed. host must name the address and port connected to,
// since post() puts it in both Host and Origin.
struct Page
{
    quint16 port = 0;
    QByteArray host, cookie;

    // Content-Length is taken from body as it stands, so the bytes must not change afterwards.
    // Connection: close makes a socket good for one request, which is why benchPhoneGo reconnects
    // after a round.
    QByteArray post(const QByteArray &path, const QByteArray &body) const
    {
        return "POST " + path + " HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host
            + "\r\nContent-Type: application/json\r\nCookie: " + cookie + "\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
};

// Pairs as the page does, with the secret of the address the window shows.
Page pair(const PhoneRemote &phone)
{
    Page page;
    const QString url = phone.pairingUrl();
    // Cut at its colons, the address has "8080/#abc" from field 2 on, and the part before the
    // first slash gives port 8080.
    page.port = quint16(url.section(QLatin1Char(':'), 2).section(QLatin1Char('/'), 0, 0).toUInt());
    page.host = "127.0.0.1:" + QByteArray::number(page.port);
    const QByteArray secret = url.section(QStringLiteral("#"), 1).toLatin1();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, page.port);
    // The kernel completes a loopback connection from the listening socket's backlog, so this
    // blocking wait can succeed before the server in this process has accepted it.
    socket.waitForConnected(5000);
    socket.write(page.post("/api/pair", "{\"secret\":\"" + secret + "\"}"));
    QByteArray answer;
    // The cookie comes in the headers, so the wait ends at the blank line that closes them,
    // whether or not the body has arrived.
    spinUntil(5000, [&] {
        answer += socket.readAll();
        return answer.contains("\r\n\r\n");
    });
    // "velmaro=abc; Path=/" gives "velmaro=abc": the name stays, as the Cookie header needs both.
    const qsizetype at = answer.indexOf("velmaro=");
    if (at >= 0)
        page.cookie = answer.mid(at, answer.indexOf(';', at) - at);
    return page;
}

// The switch goes into a configuration of the benchmark's own, on any free port.
struct PhoneOn
{
    // The order of these members matters: config must exist before the initialiser of remote calls
    // setUp, and both variables must be set before remote and phone are built. Destruction runs
    // the other way, so phone goes before the remote whose state it was given, and the directory
    // goes last.
    QTemporaryDir config;
    MprisBridge remote;
    PhoneRemote phone;
    PhoneOn(TForm1 &form, const WindowParts &parts)
        : config()
        , remote((setUp(config), form), parts.plan)
        , phone(form, remote.state(), parts.plan)
    {
    }
    static void setUp(const QTemporaryDir &config)
    {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        // With port 0 the system picks the port, so pair() has to read it from the pairing
        // address.
        qputenv("VELMARO_PHONE_PORT", "0");
    }
};

} // namespace

void benchPhoneGo(TForm1 &form, const WindowParts &parts, QPoint background, Monitor &monitor,
                  int rounds)
{
    PhoneOn on(form, parts);
    on.phone.setOn(true);
    const Page page = pair(on.phone);
    if (page.cookie.isEmpty())
        std::printf("phone: the page could not pair\n");
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, page.port);
    socket.waitForConnected(5000);
    benchAgainstClick(
        form, background, monitor, rounds, "GO from the page",
        "phone: GO from the page to the first frame at the monitor",
        [&] {
            // Connected beforehand, as the page's browser keeps its connection.
            socket.write(page.post("/api/action", R"({"action":"play"})"));
            // Without the flush the bytes would wait for the event loop, and that delay would
            // count as the remote's.
            socket.flush();
        },
        [&] {
            // A second click stops the music. The spent connection is then dropped and a new one
            // opened, ready for the next request; the cookie from the one pairing serves them all.
            QTest::mouseClick(&form, Qt::LeftButton, {}, background);
            socket.abort();
            socket.connectToHost(QHostAddress::LocalHost, page.port);
            socket.waitForConnected(5000);
        });
}

void benchPhoneCpu(TForm1 &form, const WindowParts &parts, int seconds,
                   const CpuSampler &cpuPerSecond)
{
    PhoneOn on(form, parts);
    // The reader takes the port and the cookie as arguments, asks for the event stream and
    // discards what arrives until the connection closes. Without a Connection: close header the
    // request leaves the stream open.
    const QString script = QStringLiteral(
        "import socket,sys\n"
        "s=socket.create_connection(('127.0.0.1',int(sys.argv[1])))\n"
        "s.sendall(('GET /api/events HTTP/1.1\\r\\nHost: 127.0.0.1:%s\\r\\nCookie: %s\\r\\n\\r\\n'"
        "%(sys.argv[1],sys.argv[2])).encode())\n"
        "while s.recv(65536): pass\n");
    // A second with the remote off and a second with a phone connected in turn, each pair in a
    // play of its own, so that a drift of the machine weighs on both alike.
    std::vector<double> off, phone;
    for (int span = 0; span < seconds; ++span) {
        on.phone.setOn(false);
        form.FormClick(&form);
        spin(200);
        for (double sample : cpuPerSecond(1, [] { return Unit1::Joue; }))
            off.push_back(sample);

        on.phone.setOn(true);
        // Paired again after the remote is switched on, as the port may differ from the previous
        // span's.
        const Page page = pair(on.phone);
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), script, QString::number(page.port),
                      QString::fromLatin1(page.cookie)});
        reader.waitForStarted(5000);
        // An empty cookie skips the wait. When connected is false the predicate below drops the
        // second, so a span may add to off and not to phone.
        const bool connected = !page.cookie.isEmpty()
            && spinUntil(5000, [&] { return on.phone.phones().size() == 1; });
        spin(200);
        for (double sample : cpuPerSecond(1, [&] { return Unit1::Joue && connected; }))
            phone.push_back(sample);
        // The script ends by itself only when its connection closes, so it is killed, then waited
        // for so that it cannot run into the next span with the remote off.
        reader.kill();
        reader.waitForFinished(5000);
        // FormClick toggles: were the music already over, an unconditional click would start it
        // again.
        if (Unit1::Joue)
            form.FormClick(&form);
    }
    on.phone.setOn(false);

    const Figure c = meanOf(phone, seconds), d = meanOf(off, seconds);
    std::printf("CPU per second while playing, mean of %d one-second spans taken in turn: a phone "
                "connected %.2f ms (%d spans: %s), the remote off %.2f ms (%d spans: %s)\n",
                seconds, c.value, c.samples, listed(phone).c_str(), d.value, d.samples,
                listed(off).c_str());
    tableRow("phone: CPU per second while playing, a phone connected", c, "ms",
             "the same, the remote off", d, Aim::RatioAtMost, 1.2);
}
