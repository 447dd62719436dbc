// SPDX-License-Identifier: GPL-3.0-or-later
#include "server.h"

#include "pagefiles.h"
#include "ratelimit.h"
#include "requestrules.h"

#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <list>

namespace Phone {

namespace {

constexpr const char *CookieName = "velmaro";
constexpr size_t ConnectionMemory = 32 * 1024;

QHostAddress addressOf(const sockaddr *address)
{
    if (!address)
        return {};
    QHostAddress host(address);
    bool ok = false;
    const quint32 v4 = host.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : host;
}

QByteArray header(MHD_Connection *connection, const char *name)
{
    const char *value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? QByteArray(value) : QByteArray();
}

MHD_Result send(MHD_Connection *connection, unsigned status, const QByteArray &body,
                const char *type, const QByteArray &cookie = {})
{
    MHD_Response *response = MHD_create_response_from_buffer(
        size_t(body.size()), const_cast<char *>(body.constData()), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    for (const Rules::Header &h : Rules::SecurityHeaders)
        MHD_add_response_header(response, h.name, h.value);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    if (!cookie.isEmpty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_SET_COOKIE, cookie.constData());
    const MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
}

MHD_Result refuse(MHD_Connection *connection, unsigned status)
{
    // The reason goes to nobody: a refusal says no more than its status.
    return send(connection, status, QByteArrayLiteral("Refusé\n"), "text/plain; charset=utf-8");
}

} // namespace

struct Request
{
    QString client;
    QByteArray path;
    QByteArray body;
    bool tooBig = false;
    bool answered = false;
};

struct Stream
{
    Server::Impl *server = nullptr;
    MHD_Connection *connection = nullptr;
    int session = -1;
    quint64 sentVersion = 0;
    QByteArray pending;
    qsizetype offset = 0;
    bool suspended = false;
    bool ended = false;
    bool ping = false;
};

struct Server::Impl
{
    Server *q;
    Options options;
    Pairing pairing;
    RateLimit rate;
    PageFiles files;
    MHD_Daemon *daemon = nullptr;
    quint16 port = 0;

    mutable QMutex networkMutex;
    LocalNetwork network;
    QByteArray networkName;
    QSet<QByteArray> hosts;

    mutable QMutex streamMutex;
    QByteArray json = QByteArrayLiteral("{}");
    quint64 version = 1;
    std::list<Stream *> streams;
    // While the server stops no stream may park: the library aborts when it stops with one.
    bool stopping = false;

    Impl(Server *server, Options o)
        : q(server)
        , options(std::move(o))
        , pairing(options.clock, options.pairing)
        , rate(options.clock, options.requestsPerSecond, options.requestBurst)
    {
    }

    void updateHosts()
    {
        hosts.clear();
        if (port == 0)
            return;
        const QByteArray suffix = ':' + QByteArray::number(port);
        hosts.insert("127.0.0.1" + suffix);
        hosts.insert("localhost" + suffix);
        for (const QHostAddress &a : network.addresses)
            hosts.insert(a.toString().toLatin1() + suffix);
        if (!networkName.isEmpty())
            hosts.insert(networkName.toLower() + suffix);
    }

    bool admits(const sockaddr *address) const
    {
        const QMutexLocker lock(&networkMutex);
        return network.admits(addressOf(address));
    }

    bool hostAllowed(const QByteArray &host) const
    {
        const QMutexLocker lock(&networkMutex);
        return Rules::hostAllowed(host, hosts);
    }

    // Wakes the streams whose reader is parked; done outside the lock, since the network's
    // thread takes its own locks before ours.
    void wake(const std::function<void(Stream &)> &mark)
    {
        QList<MHD_Connection *> parked;
        {
            const QMutexLocker lock(&streamMutex);
            for (Stream *s : streams) {
                mark(*s);
                if (s->suspended) {
                    s->suspended = false;
                    parked.append(s->connection);
                }
            }
        }
        for (MHD_Connection *c : parked)
            MHD_resume_connection(c);
    }

    MHD_Result handle(MHD_Connection *connection, const char *url, const char *method,
                      const char *upload, size_t *uploadSize, void **context);
    MHD_Result first(MHD_Connection *connection, Request &request, const char *method);
    MHD_Result get(MHD_Connection *connection, const Request &request);
    MHD_Result post(MHD_Connection *connection, const Request &request);
    MHD_Result openStream(MHD_Connection *connection, int session);
    int sessionOf(MHD_Connection *connection)
    {
        const char *token = MHD_lookup_connection_value(connection, MHD_COOKIE_KIND, CookieName);
        return token ? pairing.sessionOf(QByteArray(token)) : -1;
    }
    ssize_t read(Stream &stream, char *buffer, size_t max);
    QSet<int> liveSessions() const
    {
        QSet<int> live;
        for (const SessionInfo &s : pairing.sessions())
            live.insert(s.id);
        return live;
    }
    void endStreamsWithoutSession()
    {
        const QSet<int> live = liveSessions();
        wake([&live](Stream &s) {
            if (!live.contains(s.session))
                s.ended = true;
        });
    }
};

namespace {

MHD_Result accessHandler(void *cls, MHD_Connection *connection, const char *url, const char *method,
                         const char *, const char *upload, size_t *uploadSize, void **context)
{
    return static_cast<Server::Impl *>(cls)->handle(connection, url, method, upload, uploadSize,
                                                    context);
}

MHD_Result acceptPolicy(void *cls, const sockaddr *address, socklen_t)
{
    return static_cast<Server::Impl *>(cls)->admits(address) ? MHD_YES : MHD_NO;
}

void completed(void *, MHD_Connection *, void **context, MHD_RequestTerminationCode)
{
    delete static_cast<Request *>(*context);
    *context = nullptr;
}

void quietLogger(void *, const char *, va_list)
{
    // The library's messages may quote a request's headers, and so a cookie: they go nowhere.
}

ssize_t readStream(void *cls, uint64_t, char *buffer, size_t max)
{
    auto *stream = static_cast<Stream *>(cls);
    return stream->server->read(*stream, buffer, max);
}

void freeStream(void *cls)
{
    auto *stream = static_cast<Stream *>(cls);
    {
        const QMutexLocker lock(&stream->server->streamMutex);
        stream->server->streams.remove(stream);
    }
    delete stream;
}

} // namespace

ssize_t Server::Impl::read(Stream &stream, char *buffer, size_t max)
{
    const QMutexLocker lock(&streamMutex);
    if (stream.offset >= stream.pending.size()) {
        stream.pending.clear();
        stream.offset = 0;
        if (stream.ended || stopping)
            return MHD_CONTENT_READER_END_OF_STREAM;
        if (stream.sentVersion != version) {
            stream.pending = "data: " + json + "\n\n";
            stream.sentVersion = version;
        } else if (stream.ping) {
            stream.pending = ":\n\n";
        }
        stream.ping = false;
        if (stream.pending.isEmpty()) {
            // Nothing new: the connection leaves the network thread's loop until there is.
            stream.suspended = true;
            MHD_suspend_connection(stream.connection);
            return 0;
        }
    }
    const size_t n = std::min(max, size_t(stream.pending.size() - stream.offset));
    std::memcpy(buffer, stream.pending.constData() + stream.offset, n);
    stream.offset += qsizetype(n);
    return ssize_t(n);
}

MHD_Result Server::Impl::handle(MHD_Connection *connection, const char *url, const char *method,
                                const char *upload, size_t *uploadSize, void **context)
{
    auto *request = static_cast<Request *>(*context);
    if (!request) {
        request = new Request;
        *context = request;
        request->path = url ? QByteArray(url) : QByteArray();
        const MHD_ConnectionInfo *info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        request->client = addressOf(info ? info->client_addr : nullptr).toString();
        return first(connection, *request, method);
    }
    if (*uploadSize != 0) {
        if (request->body.size() + qsizetype(*uploadSize) > Rules::MaxBodyBytes)
            request->tooBig = true;
        else if (!request->answered)
            request->body.append(upload, qsizetype(*uploadSize));
        *uploadSize = 0;
        return MHD_YES;
    }
    if (request->answered)
        return MHD_YES;
    request->answered = true;
    return post(connection, *request);
}

MHD_Result Server::Impl::first(MHD_Connection *connection, Request &request, const char *method)
{
    if (!rate.admit(request.client)) {
        request.answered = true;
        return refuse(connection, MHD_HTTP_TOO_MANY_REQUESTS);
    }
    const QByteArray host = header(connection, MHD_HTTP_HEADER_HOST);
    if (!hostAllowed(host)) {
        request.answered = true;
        return refuse(connection, MHD_HTTP_MISDIRECTED_REQUEST);
    }
    const QByteArray verb(method);
    // A push stream is only ever a GET: a HEAD would hold a stream open with nothing to read.
    if (verb == MHD_HTTP_METHOD_GET
        || (verb == MHD_HTTP_METHOD_HEAD && request.path != "/api/events")) {
        request.answered = true;
        return get(connection, request);
    }
    if (verb != MHD_HTTP_METHOD_POST) {
        request.answered = true;
        return refuse(connection, MHD_HTTP_METHOD_NOT_ALLOWED);
    }
    // Whatever changes something comes from the page itself, as JSON, and is small.
    unsigned status = 0;
    if (!Rules::sameOrigin(header(connection, MHD_HTTP_HEADER_ORIGIN), host))
        status = MHD_HTTP_FORBIDDEN;
    else if (request.path != "/api/pair" && request.path != "/api/action")
        status = MHD_HTTP_NOT_FOUND;
    else if (!Rules::isJson(header(connection, MHD_HTTP_HEADER_CONTENT_TYPE)))
        status = MHD_HTTP_UNSUPPORTED_MEDIA_TYPE;
    else if (header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH).toLongLong() > Rules::MaxBodyBytes)
        status = MHD_HTTP_CONTENT_TOO_LARGE;
    if (status != 0) {
        request.answered = true;
        return refuse(connection, status);
    }
    return MHD_YES; // the body comes next
}

MHD_Result Server::Impl::get(MHD_Connection *connection, const Request &request)
{
    const int session = sessionOf(connection);
    if (request.path == "/api/events") {
        if (session < 0)
            return refuse(connection, MHD_HTTP_UNAUTHORIZED);
        // A push connection from a page of another origin is refused, whether the browser
        // names the origin or only says the request crosses sites.
        const QByteArray origin = header(connection, MHD_HTTP_HEADER_ORIGIN);
        const QByteArray site = header(connection, "Sec-Fetch-Site");
        if ((!origin.isEmpty()
             && !Rules::sameOrigin(origin, header(connection, MHD_HTTP_HEADER_HOST)))
            || (!site.isEmpty() && site != "same-origin"))
            return refuse(connection, MHD_HTTP_FORBIDDEN);
        return openStream(connection, session);
    }
    const PageFiles::File *file =
        request.path == "/" ? files.page(session >= 0) : files.find(request.path);
    if (!file)
        return refuse(connection, MHD_HTTP_NOT_FOUND);
    if (file->needsSession && session < 0)
        return refuse(connection, MHD_HTTP_UNAUTHORIZED);
    return send(connection, MHD_HTTP_OK, file->data, file->type);
}

MHD_Result Server::Impl::post(MHD_Connection *connection, const Request &request)
{
    if (request.tooBig)
        return refuse(connection, MHD_HTTP_CONTENT_TOO_LARGE);
    const std::optional<QJsonObject> body = Rules::jsonObject(request.body);
    if (!body)
        return refuse(connection, MHD_HTTP_BAD_REQUEST);
    if (request.path == "/api/pair") {
        const QJsonValue secret = body->value(QStringLiteral("secret"));
        QByteArray token;
        const Pairing::Result result =
            pairing.pair(request.client, secret.toString().toLatin1(),
                         header(connection, MHD_HTTP_HEADER_USER_AGENT), &token);
        if (result == Pairing::Result::LockedOut)
            return refuse(connection, MHD_HTTP_TOO_MANY_REQUESTS);
        if (result == Pairing::Result::Refused)
            return refuse(connection, MHD_HTTP_FORBIDDEN);
        // A phone that made room for this one is cut off as a forgotten one is.
        endStreamsWithoutSession();
        QMetaObject::invokeMethod(q, &Server::paired, Qt::QueuedConnection);
        const QByteArray cookie = QByteArray(CookieName) + '=' + token
            + "; HttpOnly; SameSite=Strict; Path=/; Max-Age="
            + QByteArray::number(options.pairing.sessionIdleMs / 1000);
        return send(connection, MHD_HTTP_OK, QByteArrayLiteral("{}"), "application/json", cookie);
    }
    if (sessionOf(connection) < 0)
        return refuse(connection, MHD_HTTP_UNAUTHORIZED);
    const QString action = body->value(QStringLiteral("action")).toString();
    static const QSet<QString> known{QStringLiteral("play"), QStringLiteral("stop"),
                                     QStringLiteral("next"), QStringLiteral("previous")};
    if (!known.contains(action))
        return refuse(connection, MHD_HTTP_BAD_REQUEST);
    // Handed to the window's thread; the answer does not wait for it.
    Server *server = q;
    QMetaObject::invokeMethod(
        q, [server, action] { Q_EMIT server->requested(action); }, Qt::QueuedConnection);
    return send(connection, MHD_HTTP_ACCEPTED, QByteArrayLiteral("{}"), "application/json");
}

MHD_Result Server::Impl::openStream(MHD_Connection *connection, int session)
{
    auto *stream = new Stream;
    stream->server = this;
    stream->connection = connection;
    stream->session = session;
    // Reconnects after two seconds when the network comes back.
    stream->pending = QByteArrayLiteral("retry: 2000\n\n");
    MHD_Response *response =
        MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, readStream, stream, freeStream);
    if (!response) {
        delete stream;
        return MHD_NO;
    }
    QList<MHD_Connection *> parked;
    {
        const QMutexLocker lock(&streamMutex);
        // A phone whose earlier connections died unnoticed keeps only its newest few.
        int open = 0;
        for (auto it = streams.rbegin(); it != streams.rend(); ++it) {
            Stream *s = *it;
            if (s->session != session || s->ended)
                continue;
            if (++open >= options.streamsPerSession) {
                s->ended = true;
                if (s->suspended) {
                    s->suspended = false;
                    parked.append(s->connection);
                }
            }
        }
        // Forgotten between the cookie's check and here: the forgetting did not see this one.
        stream->ended = stopping || !liveSessions().contains(session);
        streams.push_back(stream);
    }
    for (MHD_Connection *c : parked)
        MHD_resume_connection(c);
    for (const Rules::Header &h : Rules::SecurityHeaders)
        MHD_add_response_header(response, h.name, h.value);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/event-stream");
    const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return result;
}

Server::Server(Options options, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Impl>(this, std::move(options)))
{
}

Server::~Server()
{
    stop();
}

bool Server::start(QString *why, QString *notice)
{
    if (d->daemon)
        return true;
    const unsigned flags =
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    const int tries = d->options.port == 0 ? 1 : std::max(1, d->options.portsTried);
    for (int i = 0; i < tries && !d->daemon; ++i) {
        const quint16 port = quint16(d->options.port + i);
        d->daemon = MHD_start_daemon(
            flags, port, acceptPolicy, d.get(), accessHandler, d.get(), MHD_OPTION_CONNECTION_LIMIT,
            d->options.connectionLimit, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
            d->options.perAddressLimit, MHD_OPTION_CONNECTION_TIMEOUT, d->options.idleTimeoutS,
            MHD_OPTION_CONNECTION_MEMORY_LIMIT, ConnectionMemory, MHD_OPTION_NOTIFY_COMPLETED,
            completed, nullptr, MHD_OPTION_EXTERNAL_LOGGER, quietLogger, nullptr, MHD_OPTION_END);
    }
    if (!d->daemon) {
        if (why) {
            if (d->options.port == 0)
                *why = QStringLiteral(
                    "La télécommande par téléphone n'a pas pu ouvrir de port réseau.");
            else if (tries == 1)
                *why = QStringLiteral("La télécommande par téléphone n'a pas pu s'ouvrir : le "
                                      "port %1 est pris par un autre programme.")
                           .arg(d->options.port);
            else
                *why = QStringLiteral("La télécommande par téléphone n'a pas pu s'ouvrir : les "
                                      "ports %1 à %2 sont pris par d'autres programmes.")
                           .arg(d->options.port)
                           .arg(d->options.port + tries - 1);
        }
        return false;
    }
    const MHD_DaemonInfo *info = MHD_get_daemon_info(d->daemon, MHD_DAEMON_INFO_BIND_PORT);
    {
        const QMutexLocker lock(&d->networkMutex);
        d->port = info ? info->port : 0;
        d->updateHosts();
    }
    if (notice) {
        notice->clear();
        if (d->options.port != 0 && d->port != d->options.port)
            *notice = QStringLiteral("Le port %1 est pris par un autre programme : la "
                                     "télécommande écoute sur le port %2.")
                          .arg(d->options.port)
                          .arg(d->port);
    }
    return true;
}

void Server::stop()
{
    if (!d->daemon)
        return;
    {
        const QMutexLocker lock(&d->streamMutex);
        d->stopping = true;
    }
    d->wake([](Stream &s) { s.ended = true; });
    MHD_stop_daemon(d->daemon);
    d->daemon = nullptr;
    {
        const QMutexLocker lock(&d->streamMutex);
        d->stopping = false;
    }
    const QMutexLocker lock(&d->networkMutex);
    d->port = 0;
    d->updateHosts();
}

bool Server::isRunning() const
{
    return d->daemon != nullptr;
}

quint16 Server::port() const
{
    const QMutexLocker lock(&d->networkMutex);
    return d->port;
}

void Server::setNetwork(const LocalNetwork &network, const QByteArray &networkName)
{
    const QMutexLocker lock(&d->networkMutex);
    d->network = network;
    d->networkName = networkName;
    d->updateHosts();
}

QString Server::pairingUrl() const
{
    QString host = QStringLiteral("127.0.0.1");
    quint16 port;
    {
        const QMutexLocker lock(&d->networkMutex);
        if (!d->network.addresses.isEmpty())
            host = d->network.addresses.first().toString();
        port = d->port;
    }
    return QStringLiteral("http://%1:%2/#%3").arg(host).arg(port).arg(d->pairing.secret());
}

void Server::setState(const QByteArray &json)
{
    {
        const QMutexLocker lock(&d->streamMutex);
        if (json == d->json)
            return;
        d->json = json;
        ++d->version;
    }
    d->wake([](Stream &) {});
}

void Server::heartbeat()
{
    d->wake([](Stream &s) { s.ping = true; });
}

QList<SessionInfo> Server::sessions() const
{
    return d->pairing.sessions();
}

void Server::forget(int id)
{
    d->pairing.forget(id);
    d->wake([id](Stream &s) {
        if (s.session == id)
            s.ended = true;
    });
}

void Server::forgetAll()
{
    d->pairing.forgetAll();
    d->wake([](Stream &s) { s.ended = true; });
}

int Server::openStreams() const
{
    const QMutexLocker lock(&d->streamMutex);
    return int(d->streams.size());
}

} // namespace Phone
