// SPDX-License-Identifier: GPL-3.0-or-later
// The phone's server on real loopback sockets: what a paired phone gets, and the refusal that
// every other request gets, with nothing changed behind it.
#include "httpclient.h"

#include <phone/server.h>

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <list>

using namespace Phone;

namespace {

// init() gives this name to the server, and theNetworkNameIsAHost() then uses it, with the port,
// as the Host of a request.
const QByteArray NetworkName = "salle-de-danse.local";
// One hour, 3,600,000 ms. init() sets it as the idle limit instead of relying on the default, so
// anIdleSessionExpires() knows exactly how far to move the clock.
constexpr qint64 IdleMs = 60 * 60 * 1000;

} // namespace

// Each test function, and each row of a data-driven one, gets its own Server: init() starts it and
// cleanup() destroys it, so no session or spent secret reaches the next run. The helpers build raw
// HTTP bytes, which lets the refusals send requests that a well-behaved client would not.
// exchange() sends one request and gives the reply, while OpenConnection stays open for the event
// stream. The server's time is m_now, which moves only when a test adds to it.
class TestServer : public QObject
{
    Q_OBJECT

    std::atomic<qint64> m_now{1000000};
    // Declared after m_now, so it is destroyed before it: the clock handed to the server reads
    // m_now through this object.
    std::unique_ptr<Server> m_server;

    // The port is asked for on each call, as it is known only once the server has started. It must
    // be part of the value: a Host without it is refused with 421.
    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(m_server->port()); }
    QByteArray origin() const { return "http://" + host(); }
    // Read afresh on each call, because a successful pairing replaces the secret. A test that
    // needs the old one must keep a copy first.
    QByteArray secret() const
    {
        return m_server->pairingUrl().section(QStringLiteral("#"), 1).toLatin1();
    }

    // The header block is joined directly to "Content-Length", so each line in it must end with CR
    // LF. A missing line end would melt two headers into one.
    static QByteArray post(const QByteArray &path, const QByteArray &headers,
                           const QByteArray &body)
    {
        return "POST " + path + " HTTP/1.1\r\n" + headers + "Content-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    // A post with the right host, origin and content type. Only the path, the body and the cookie
    // are left to decide the answer.
    QByteArray jsonPost(const QByteArray &path, const QByteArray &body,
                        const QByteArray &cookie = {}) const
    {
        QByteArray headers = "Host: " + host() + "\r\nOrigin: " + origin()
            + "\r\nContent-Type: application/json\r\n";
        // No cookie means no Cookie line at all, as with a phone that has not paired yet.
        if (!cookie.isEmpty())
            headers += "Cookie: " + cookie + "\r\n";
        return post(path, headers, body);
    }
    // Sends no Origin, unlike jsonPost(). A test that wants one, or another header, passes it in
    // extra with its own CR LF.
    QByteArray get(const QByteArray &path, const QByteArray &cookie = {},
                   const QByteArray &extra = {}) const
    {
        QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: " + host() + "\r\n" + extra;
        if (!cookie.isEmpty())
            request += "Cookie: " + cookie + "\r\n";
        return request + "Connection: close\r\n\r\n";
    }
    // Pairs as the page does; the cookie's name=value.
    QByteArray pair(const QHostAddress &from = QHostAddress(QStringLiteral("127.0.0.2")))
    {
        // The secret is read at the moment of the call, so calling this several times pairs
        // several sessions, each with the secret then on show.
        const Reply reply = exchange(
            m_server->port(), jsonPost("/api/pair", "{\"secret\":\"" + secret() + "\"}"), from);
        // An empty result means that the pairing failed. Callers check it, since an empty cookie
        // would quietly turn their next request into one from an unpaired phone.
        return reply.status == 200 ? reply.cookie() : QByteArray();
    }
    // A failing check here returns only from this helper. The test is marked as failed, but its
    // own following lines still run.
    static void checkSecurityHeaders(const Reply &reply)
    {
        // Prints the header as received when the check fails.
        QVERIFY2(reply.header("content-security-policy").contains("default-src 'none'"),
                 reply.header("content-security-policy").constData());
        QVERIFY(reply.header("content-security-policy").contains("frame-ancestors 'none'"));
        // Says the same as frame-ancestors 'none' to browsers that know only the older header: no
        // other page may show this one in a frame.
        QCOMPARE(reply.header("x-frame-options"), QByteArray("DENY"));
        QCOMPARE(reply.header("referrer-policy"), QByteArray("no-referrer"));
    }

private Q_SLOTS:
    // Qt Test calls this before each test and each data row. If a check fails here, that test is
    // not run.
    void init()
    {
        ServerOptions options;
        // Port 0 lets the system choose a free port, so runs side by side do not collide.
        // m_server->port() tells which one it became.
        options.port = 0;
        // Time stands still between two additions to m_now, so idle limits, lockouts and request
        // budgets are tested without waiting. The value is atomic, so the clock may be read from
        // any thread.
        options.clock = [this] { return m_now.load(); };
        options.pairing.sessionIdleMs = IdleMs;
        m_server = std::make_unique<Server>(options);
        QString why;
        QVERIFY2(m_server->start(&why), qPrintable(why));
        m_server->setNetwork(LocalNetwork(), NetworkName);
        // The stream tests wait for exactly this text as the first state they receive. Changing it
        // here means changing it there too.
        m_server->setState(R"({"playing":false})");
    }
    // Runs after a failed test as well, so its server and connections do not outlive it.
    void cleanup() { m_server.reset(); }

    void pairingTradesTheSecretOnce()
    {
        // Kept as a copy, because the pairing below replaces what secret() returns.
        const QByteArray first = secret();
        // The guessed secret in refusals_data() also has 32 characters, so it is refused for its
        // value and not for its length.
        QCOMPARE(first.size(), 32);
        const Reply paired =
            exchange(m_server->port(), jsonPost("/api/pair", "{\"secret\":\"" + first + "\"}"));
        QCOMPARE(paired.status, 200);
        checkSecurityHeaders(paired);
        const QByteArray setCookie = paired.header("set-cookie");
        // HttpOnly keeps the cookie from page scripts, SameSite=Strict keeps it out of requests
        // that other sites start, and Path=/ sends it to every route. Looking for the leading "; "
        // matches an attribute, not a piece of the cookie's value.
        QVERIFY2(setCookie.contains("; HttpOnly") && setCookie.contains("; SameSite=Strict")
                     && setCookie.contains("; Path=/"),
                 setCookie.constData());
        QCOMPARE(m_server->sessions().size(), 1);
        // Spent: a new secret is shown and the old one pairs nobody.
        QVERIFY(secret() != first);
        const Reply again =
            exchange(m_server->port(), jsonPost("/api/pair", "{\"secret\":\"" + first + "\"}"));
        QCOMPARE(again.status, 403);
        // Still one: the refused attempt neither adds a session nor ends the one that exists.
        QCOMPARE(m_server->sessions().size(), 1);

        // The paired phone gets the remote; anyone else the pairing page.
        const Reply remote = exchange(m_server->port(), get("/", paired.cookie()));
        QCOMPARE(remote.status, 200);
        QVERIFY(remote.body.contains("/remote.js"));
        // Both visitors get status 200 for "/", so the status cannot tell the two pages apart. The
        // script that each page loads does.
        const Reply stranger = exchange(m_server->port(), get("/"));
        QCOMPARE(stranger.status, 200);
        QVERIFY(stranger.body.contains("/pair.js"));
        QVERIFY(!stranger.body.contains("/remote.js"));
        // The script needs the cookie too: the same request without it is a row of refusals_data()
        // and gets 401.
        QCOMPARE(exchange(m_server->port(), get("/remote.js", paired.cookie())).status, 200);
    }

    // The action names are the words that the phone sends and that the window receives, unchanged.
    void aPairedPhoneAsksTheWindow_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::newRow("play") << QByteArray("play");
        QTest::newRow("stop") << QByteArray("stop");
        QTest::newRow("next") << QByteArray("next");
        QTest::newRow("previous") << QByteArray("previous");
        QTest::newRow("slower") << QByteArray("slower");
        QTest::newRow("faster") << QByteArray("faster");
    }
    void aPairedPhoneAsksTheWindow()
    {
        QFETCH(QByteArray, action);
        const QByteArray cookie = pair();
        QVERIFY(!cookie.isEmpty());
        // Created after the pairing, so it records only what the action causes.
        QSignalSpy requested(m_server.get(), &Server::requested);
        const Reply reply = exchange(
            m_server->port(), jsonPost("/api/action", "{\"action\":\"" + action + "\"}", cookie));
        // 202 says that the wish was accepted and passed on, not that the window has carried it
        // out.
        QCOMPARE(reply.status, 202);
        // wait() returns for a signal that arrives while it runs, so this needs the signal to be
        // still undelivered when exchange() returns. It gives up after 5 seconds.
        QVERIFY(requested.wait(5000));
        // One post makes one request: a second signal would, for instance, skip two pieces on
        // "next".
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested[0][0].toString(), QString::fromLatin1(action));
    }

    // Every row is refused, and nothing changes: no request reaches the window, no phone is
    // paired, the secret stays.
    void refusals_data()
    {
        // A row holds the whole request as a template and the status it must get. Most rows are
        // right in all but one respect, so the status shows which check refused them.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray json = "Content-Type: application/json\r\n";
        const QByteArray play = R"({"action":"play"})";
        // {HOST}, {ORIGIN}, {COOKIE} (a paired phone's) and {SECRET} (the one shown) are filled
        // in by the test.
        const QByteArray good = "Host: {HOST}\r\nOrigin: {ORIGIN}\r\n" + json;
        QTest::newRow("action without a cookie")
            << post("/api/action", "Host: {HOST}\r\nOrigin: {ORIGIN}\r\n" + json, play) << 401;
        // Everything but the cookie's value is in order, so a cookie that belongs to no session
        // counts as no cookie.
        QTest::newRow("forged cookie")
            << post("/api/action",
                    good + "Cookie: velmaro=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n", play)
            << 401;
        QTest::newRow("remote script without a cookie")
            << QByteArray("GET /remote.js HTTP/1.1\r\nHost: {HOST}\r\nConnection: close\r\n\r\n")
            << 401;
        QTest::newRow("push without a cookie")
            << QByteArray("GET /api/events HTTP/1.1\r\nHost: {HOST}\r\nConnection: close\r\n\r\n")
            << 401;
        QTest::newRow("guessed secret")
            << post("/api/pair", good, R"({"secret":"0123456789abcdef0123456789abcdef"})") << 403;
        // Valid JSON, but a number where text belongs. It is answered like a wrong secret, with
        // 403, and not as a malformed body.
        QTest::newRow("secret of another type")
            << post("/api/pair", good, R"({"secret":12345})") << 403;
        // Host and Origin agree with each other and the cookie is valid, so only a comparison with
        // the server's own names can refuse this. A foreign name that resolves to this address
        // would produce just such a request.
        QTest::newRow("wrong host") << post(
            "/api/action",
            "Host: evil.example:80\r\nOrigin: http://evil.example:80\r\nCookie: {COOKIE}\r\n"
                + json,
            play) << 421;
        // Without a port, Host means port 80, which is not where this server listens.
        QTest::newRow("host without the port")
            << post("/api/action",
                    "Host: 127.0.0.1\r\nOrigin: {ORIGIN}\r\nCookie: {COOKIE}\r\n" + json, play)
            << 421;
        // HTTP/1.0 allows a request without Host. It gets the same 421 as a wrong one, even for
        // the page at "/".
        QTest::newRow("no host") << QByteArray("GET / HTTP/1.0\r\n\r\n") << 421;
        QTest::newRow("cross-origin post")
            << post("/api/action",
                    "Host: {HOST}\r\nOrigin: http://evil.example\r\nCookie: {COOKIE}\r\n" + json,
                    play)
            << 403;
        // A post must name its origin: a missing one is refused like a foreign one. A GET of the
        // stream may leave it out, as get() does.
        QTest::newRow("post without an origin")
            << post("/api/action", "Host: {HOST}\r\nCookie: {COOKIE}\r\n" + json, play) << 403;
        // A browser sends this content type to another origin without asking first, which it does
        // not do for application/json. Hence the 415, even with the right origin and cookie.
        QTest::newRow("cross-origin form post")
            << post("/api/action",
                    "Host: {HOST}\r\nOrigin: {ORIGIN}\r\nCookie: {COOKIE}\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\n",
                    "action=play")
            << 415;
        // The body is valid JSON with a known action, 24 + 5000 + 2 = 5026 bytes long, so its size
        // alone is the reason for the refusal.
        QTest::newRow("oversized body")
            << post("/api/action", good + "Cookie: {COOKIE}\r\n",
                    "{\"action\":\"play\",\"pad\":\"" + QByteArray(5000, 'x') + "\"}")
            << 413;
        // 1388 is hexadecimal for 5000. No Content-Length announces the size, so the limit must
        // also hold for bytes counted as they arrive.
        QTest::newRow("oversized body sent in chunks")
            << QByteArray("POST /api/action HTTP/1.1\r\n") + good
                + "Cookie: {COOKIE}\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                + "1388\r\n" + QByteArray(5000, ' ') + "\r\n0\r\n\r\n"
            << 413;
        // The closing brace is missing, so this does not parse. The next two rows do parse, but
        // hold no object or no known action; all three give 400.
        QTest::newRow("malformed body")
            << post("/api/action", good + "Cookie: {COOKIE}\r\n", R"({"action":"play")") << 400;
        QTest::newRow("body not an object")
            << post("/api/action", good + "Cookie: {COOKIE}\r\n", R"(["play"])") << 400;
        QTest::newRow("unknown action")
            << post("/api/action", good + "Cookie: {COOKIE}\r\n", R"({"action":"quit"})") << 400;
        // The cookie is valid, so the 404 comes from the path and not from a missing pairing.
        QTest::newRow("path outside the page")
            << QByteArray("GET /../../etc/passwd HTTP/1.1\r\nHost: {HOST}\r\nCookie: {COOKIE}\r\n"
                          "Connection: close\r\n\r\n")
            << 404;
        // %2e is an encoded dot: decoded, this is the path of the row above. Both spellings must
        // end in the same refusal.
        QTest::newRow("encoded path outside the page")
            << QByteArray("GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: {HOST}\r\n"
                          "Cookie: {COOKIE}\r\nConnection: close\r\n\r\n")
            << 404;
        // The page is reached only as "/". Its file name is no route, even for a paired phone.
        QTest::newRow("a page by its file name")
            << QByteArray("GET /remote.html HTTP/1.1\r\nHost: {HOST}\r\nCookie: {COOKIE}\r\n"
                          "Connection: close\r\n\r\n")
            << 404;
        QTest::newRow("a path of no route")
            << QByteArray("GET /api/state HTTP/1.1\r\nHost: {HOST}\r\nCookie: {COOKIE}\r\n"
                          "Connection: close\r\n\r\n")
            << 404;
        // Sent without a cookie and still 404, whereas /remote.js without one gives 401: a path
        // with no route is unknown to everybody.
        QTest::newRow("the pairing page by its file name")
            << QByteArray("GET /pair.html HTTP/1.1\r\nHost: {HOST}\r\nConnection: close\r\n\r\n")
            << 404;
        // The path exists but not for this method, hence 405 and not 404.
        QTest::newRow("a page posted to") << post("/", good + "Cookie: {COOKIE}\r\n", play) << 405;
        QTest::newRow("an action by GET")
            << QByteArray("GET /api/action HTTP/1.1\r\nHost: {HOST}\r\nCookie: {COOKIE}\r\n"
                          "Connection: close\r\n\r\n")
            << 405;
        // The question a browser asks before a cross-origin JSON post. Answered with 405, it leads
        // the browser to hold the post back.
        QTest::newRow("a preflight") << QByteArray(
            "OPTIONS /api/action HTTP/1.1\r\nHost: {HOST}\r\nOrigin: http://evil.example\r\n"
            "Access-Control-Request-Method: POST\r\nConnection: close\r\n\r\n")
                                     << 405;
        QTest::newRow("pairing from another origin")
            << post("/api/pair", "Host: {HOST}\r\nOrigin: http://evil.example\r\n" + json,
                    "{\"secret\":\"{SECRET}\"}")
            << 403;
        QTest::newRow("pairing as a form post")
            << post("/api/pair",
                    "Host: {HOST}\r\nOrigin: {ORIGIN}\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\n",
                    "secret={SECRET}")
            << 415;
        QTest::newRow("another method")
            << QByteArray("DELETE / HTTP/1.1\r\nHost: {HOST}\r\nCookie: {COOKIE}\r\n"
                          "Connection: close\r\n\r\n")
            << 405;
        // The reply to a HEAD request carries no body, which is why refusals() expects an empty
        // one for this row.
        QTest::newRow("push asked by HEAD")
            << QByteArray("HEAD /api/events HTTP/1.1\r\nHost: {HOST}\r\nCookie: {COOKIE}\r\n"
                          "Connection: close\r\n\r\n")
            << 405;
        QTest::newRow("push from another origin") << QByteArray(
            "GET /api/events HTTP/1.1\r\nHost: {HOST}\r\nOrigin: http://evil.example\r\n"
            "Cookie: {COOKIE}\r\nConnection: close\r\n\r\n")
                                                  << 403;
        // Browsers set Sec-Fetch-Site themselves. There is no Origin here, so this header alone
        // must be enough for the refusal.
        QTest::newRow("push across sites") << QByteArray(
            "GET /api/events HTTP/1.1\r\nHost: {HOST}\r\nSec-Fetch-Site: cross-site\r\n"
            "Cookie: {COOKIE}\r\nConnection: close\r\n\r\n")
                                           << 403;
    }
    // Pairs one phone first, sends the row's request, then compares all that a request could have
    // changed with what was there before.
    void refusals()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        // Done for every row, also those without {COOKIE}, so that one session is the expected
        // count everywhere.
        const QByteArray cookie = pair(QHostAddress(QStringLiteral("127.0.0.5")));
        QVERIFY(!cookie.isEmpty());
        const QByteArray shownSecret = secret();
        request.replace("{HOST}", host())
            .replace("{ORIGIN}", origin())
            .replace("{COOKIE}", cookie)
            .replace("{SECRET}", shownSecret);
        // Must come before the spies are made, or a signal still queued from this pairing would be
        // counted against the refused request.
        QCoreApplication::processEvents(); // the pairing's own signal
        QSignalSpy requested(m_server.get(), &Server::requested);
        QSignalSpy paired(m_server.get(), &Server::paired);

        const Reply reply = exchange(m_server->port(), request);
        QCOMPARE(reply.status, status);
        // A refusal carries the same protective headers as a page.
        checkSecurityHeaders(reply);
        QVERIFY(reply.header("set-cookie").isEmpty());
        // One text for every refusal, so the body gives no hint of the reason; only the status
        // differs.
        QCOMPARE(reply.body, request.startsWith("HEAD ") ? QByteArray() : QByteArray("Refusé\n"));
        // Anything the server handed on would be queued by now.
        QCoreApplication::processEvents();
        QCOMPARE(requested.size(), 0);
        QCOMPARE(paired.size(), 0);
        // The one session is the phone paired at the top.
        QCOMPARE(m_server->sessions().size(), 1);
        QCOMPARE(secret(), shownSecret);
    }

    void theNetworkNameIsAHost()
    {
        // The connection still goes over loopback. Only the Host line differs, and it needs the
        // port like the address does.
        const QByteArray request = "GET / HTTP/1.1\r\nHost: " + NetworkName + ':'
            + QByteArray::number(m_server->port()) + "\r\nConnection: close\r\n\r\n";
        QCOMPARE(exchange(m_server->port(), request).status, 200);
    }

    void anIdleSessionExpires()
    {
        const QByteArray cookie = pair();
        const QByteArray play = jsonPost("/api/action", R"({"action":"play"})", cookie);
        QCOMPARE(exchange(m_server->port(), play).status, 202);
        // One millisecond past the limit, 3,600,001 ms after the last request.
        m_now += IdleMs + 1;
        // The session is gone from the list before another request comes in, so expiry does not
        // depend on the phone asking again.
        QVERIFY(m_server->sessions().isEmpty());
        QCOMPARE(exchange(m_server->port(), play).status, 401);
        QCOMPARE(exchange(m_server->port(), get("/remote.js", cookie)).status, 401);
    }

    void failedPairingsLockTheAddressOut()
    {
        // An address used by no other step of this test, as failures are counted per address.
        const QHostAddress guesser(QStringLiteral("127.0.0.6"));
        const QByteArray wrong =
            jsonPost("/api/pair", R"({"secret":"ffffffffffffffffffffffffffffffff"})");
        // The count comes from the default rules, which the server also uses: init() changes only
        // the idle limit.
        for (int i = 0; i < PairingRules().failuresBeforeLockout; ++i)
            QCOMPARE(exchange(m_server->port(), wrong, guesser).status, 403);
        // Locked out, even with the right secret; another address still pairs.
        const QByteArray right = jsonPost("/api/pair", "{\"secret\":\"" + secret() + "\"}");
        QCOMPARE(exchange(m_server->port(), right, guesser).status, 429);
        QVERIFY(m_server->sessions().isEmpty());
        m_now += PairingRules().lockoutMs + 1;
        // The very same bytes now succeed, so neither the wrong guesses nor the try during the
        // lockout spent the secret.
        QCOMPARE(exchange(m_server->port(), right, guesser).status, 200);
    }

    void aFloodIsRefusedAndOthersStillServed()
    {
        const QHostAddress flooder(QStringLiteral("127.0.0.7"));
        int refused = 0;
        // The style sheet is served without a cookie, so nothing but the request budget can refuse
        // these: 60 sent, 40 answered, 20 refused.
        for (int i = 0; i < 60; ++i) {
            if (exchange(m_server->port(), get("/page.css"), flooder).status == 429)
                ++refused;
        }
        // The clock stands still: the burst of 40 passes, the rest is refused.
        QCOMPARE(refused, 20);
        // Another address has a budget of its own, untouched by the flood.
        QCOMPARE(exchange(m_server->port(), get("/page.css")).status, 200);
        // One second gives the flooding address at least one request back.
        m_now += 1000;
        QCOMPARE(exchange(m_server->port(), get("/page.css"), flooder).status, 200);
    }

    void manyIdleConnectionsLeaveThePhoneServed()
    {
        const QByteArray cookie = pair();
        // Opened before the crowd arrives, to show that a stream already running survives it.
        OpenConnection push(m_server->port(), get("/api/events", cookie));
        QVERIFY(push.waitFor("data: {\"playing\":false}"));
        // Connections that never send a byte, far more than one address may hold.
        std::list<QTcpSocket> idle;
        for (int i = 0; i < 300; ++i) {
            // A socket can be neither copied nor moved. A std::list builds each one in place and
            // leaves the others where they are.
            QTcpSocket &socket = idle.emplace_back();
            // Binding the local side makes all 300 come from one address, which is not the
            // phone's.
            socket.bind(QHostAddress(QStringLiteral("127.0.0.8")));
            socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        }
        // The result is ignored on purpose: the server may cut surplus connections, and either
        // outcome is fine here.
        for (QTcpSocket &socket : idle)
            socket.waitForConnected(100);
        m_server->setState(R"({"playing":true})");
        QVERIFY(push.waitFor("data: {\"playing\":true}"));
        // New connections must get through as well, not just the stream that was open.
        QCOMPARE(exchange(m_server->port(), get("/", cookie)).status, 200);
    }

    void theStateIsPushed()
    {
        const QByteArray cookie = pair();
        // Sends the server's own origin, which the stream accepts; the foreign one is refused in
        // refusals_data().
        OpenConnection push(m_server->port(),
                            get("/api/events", cookie, "Origin: " + origin() + "\r\n"));
        QVERIFY(push.waitFor("text/event-stream"));
        // A blank line ends an event, so waiting for both line ends proves that the event is
        // complete and a browser would deliver it.
        QVERIFY(push.waitFor("data: {\"playing\":false}\n\n"));
        m_server->setState(R"({"playing":true})");
        QVERIFY(push.waitFor("data: {\"playing\":true}\n\n"));
        // A named event: a browser fires none for a comment line, and a page that hears nothing
        // takes the connection for dead.
        m_server->heartbeat();
        QVERIFY(push.waitFor("\r\nevent: alive\ndata: {}\n\n"));
        QVERIFY(push.connected());
    }

    // A server that stops tells each page so before it cuts the connection.
    void stoppingTellsThePages()
    {
        const QByteArray cookie = pair();
        OpenConnection push(m_server->port(), get("/api/events", cookie));
        QVERIFY(push.waitFor("data: {\"playing\":false}\n\n"));
        // The event must be sent before the connection ends, so the test waits first for the text
        // and then for the end.
        m_server->stop();
        QVERIFY(push.waitFor("event: closing\ndata: {}\n\n"));
        QVERIFY(push.waitForEnd());
        QCOMPARE(m_server->openStreams(), 0);
    }

    void forgettingEndsThePhonesConnection()
    {
        const QByteArray kept = pair();
        // The first pairing replaced the secret, so this second one makes a separate session with
        // its own cookie.
        const QByteArray forgotten = pair();
        OpenConnection keptPush(m_server->port(), get("/api/events", kept));
        OpenConnection forgottenPush(m_server->port(), get("/api/events", forgotten));
        // Both streams must be running before one phone is forgotten, or there would be no
        // connection on which to tell it.
        QVERIFY(keptPush.waitFor("data: "));
        QVERIFY(forgottenPush.waitFor("data: "));
        QCOMPARE(m_server->sessions().size(), 2);
        // Takes the last session for the phone that paired last, so this relies on sessions()
        // listing them in the order of pairing.
        m_server->forget(m_server->sessions().constLast().id);
        // Told why, so that the page asks for the code again rather than reconnecting.
        QVERIFY(forgottenPush.waitFor("event: forgotten\ndata: {}\n\n"));
        QVERIFY(forgottenPush.waitForEnd());
        const QByteArray play = R"({"action":"play"})";
        QCOMPARE(exchange(m_server->port(), jsonPost("/api/action", play, forgotten)).status, 401);
        // The other phone goes on.
        m_server->setState(R"({"playing":true})");
        QVERIFY(keptPush.waitFor("data: {\"playing\":true}"));
        QCOMPARE(exchange(m_server->port(), jsonPost("/api/action", play, kept)).status, 202);

        m_server->forgetAll();
        QVERIFY(keptPush.waitFor("event: forgotten\ndata: {}\n\n"));
        QVERIFY(keptPush.waitForEnd());
        // This cookie was accepted a few lines above, so it is forgetAll() that makes it
        // worthless.
        QCOMPARE(exchange(m_server->port(), jsonPost("/api/action", play, kept)).status, 401);
        QVERIFY(m_server->sessions().isEmpty());
    }

    // Forgotten between its request's headers and its body: refused as a forgotten phone, and
    // the window hears nothing.
    void aPhoneForgottenWhileItsBodyComes()
    {
        const QByteArray cookie = pair();
        const QByteArray body = R"({"action":"play"})";
        // "Expect: 100-continue": the server says when it has taken the headers in.
        OpenConnection request(m_server->port(),
                               "POST /api/action HTTP/1.1\r\nHost: " + host()
                                   + "\r\nOrigin: " + origin()
                                   + "\r\nContent-Type: application/json\r\nCookie: " + cookie
                                   + "\r\nContent-Length: " + QByteArray::number(body.size())
                                   + "\r\nExpect: 100-continue\r\nConnection: close\r\n\r\n");
        // The headers, cookie included, have been taken in while the phone was still paired. Only
        // now is it forgotten, so the 401 below needs a second look at the session once the body
        // is there.
        QVERIFY(request.waitFor("HTTP/1.1 100 Continue\r\n\r\n"));
        QSignalSpy requested(m_server.get(), &Server::requested);
        m_server->forgetAll();
        request.send(body);
        QVERIFY(request.waitFor("HTTP/1.1 401 "));
        // Delivers anything still queued, so that the zero below means nothing was sent.
        QCoreApplication::processEvents();
        QCOMPARE(requested.size(), 0);
    }

    // A phone whose session made room for a newer one is cut off like a forgotten one.
    void aSessionThatMadeRoomEndsItsStream()
    {
        const QByteArray oldest = pair();
        OpenConnection push(m_server->port(), get("/api/events", oldest));
        QVERIFY(push.waitFor("data: "));
        // Makes the first session clearly the oldest. With equal times, which one has to give way
        // would be open.
        m_now += 1000;
        // With the first phone, this is one pairing more than the server keeps, so exactly one
        // session must go.
        for (int i = 0; i < PairingRules().maxSessions; ++i)
            QVERIFY(!pair().isEmpty());
        QCOMPARE(m_server->sessions().size(), PairingRules().maxSessions);
        QVERIFY(push.waitFor("event: forgotten\n"));
        QVERIFY(push.waitForEnd());
    }

    void aTakenPortFallsBack()
    {
        ServerOptions options;
        // The port that the running server holds, so the second one cannot have it.
        options.port = m_server->port();
        Server second(options);
        QString why, notice;
        QVERIFY2(second.start(&why, &notice), qPrintable(why));
        QVERIFY(second.port() != m_server->port());
        // The notice names both ports, the wanted one and the one in use. Starting elsewhere
        // counts as success, so it is not reported as an error.
        QCOMPARE(notice,
                 QStringLiteral("Le port %1 est pris par un autre programme : la "
                                "télécommande écoute sur le port %2.")
                     .arg(m_server->port())
                     .arg(second.port()));

        // With a single try, the taken port is the only candidate and start() has to fail.
        options.portsTried = 1;
        Server third(options);
        QVERIFY(!third.start(&why));
        QCOMPARE(why,
                 QStringLiteral("La télécommande par téléphone n'a pas pu s'ouvrir : le port "
                                "%1 est pris par un autre programme.")
                     .arg(m_server->port()));
    }
};

// Sockets, queued signals and QSignalSpy::wait() need an event loop, hence a core application, but
// no window is shown.
QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
