// SPDX-License-Identifier: GPL-3.0-or-later
// The daemon's life: its port, its own thread, the names and clients it admits, and its
// stopping. What it answers is in routes.*, the push connections in pushstreams.*.
#include "server.h"

#include "pagefiles.h"
#include "pushstreams.h"
#include "ratelimit.h"
#include "requestrules.h"
#include "routes.h"

#include <QMutex>
#include <QSet>

#include <microhttpd.h>
#include <sys/socket.h>

namespace Phone {

namespace {

// Runs the HTTP daemon on the library's own thread and joins it to the window's. start tries ports
// until one binds and records the real one; the library then calls acceptPolicy for a new client
// and accessHandler for its requests, and both reach the shared Impl through a raw pointer, so
// stop must run before Impl is destroyed. The port, the network and the allowed Host values change
// under networkMutex, since both threads use them. Events for the window go back as queued calls.
constexpr size_t ConnectionMemory = 32 * 1024;
// How long a stopping server waits for its pages to be told that it closes.
constexpr int FarewellMs = 250;

QHostAddress addressOf(const sockaddr *address)
{
    if (!address)
        return {};
    QHostAddress host(address);
    bool ok = false;
    const quint32 v4 = host.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : host;
}

} // namespace

struct Server::Impl
{
    // Members are built from top to bottom: options comes first because pairing, rate and streams
    // take their limits from it, and routes comes after the four objects it keeps references to.
    Options options;
    Pairing pairing;
    RateLimit rate;
    PageFiles files;
    PushStreams streams;
    Routes routes;
    MHD_Daemon *daemon = nullptr;
    quint16 port = 0;

    // Not recursive: code that already holds it must not call admits or hostAllowed.
    mutable QMutex networkMutex;
    LocalNetwork network;
    QByteArray networkName;
    QSet<QByteArray> hosts;

    Impl(Server *q, Options o)
        : options(std::move(o))
        , pairing(options.clock, options.pairing)
        , rate(options.clock, options.requestsPerSecond, options.requestBurst)
        , streams(pairing, options.streamsPerSession)
        , routes(pairing, rate, streams, files, options.pairing.sessionIdleMs / 1000,
                 {[this](const QByteArray &host) { return hostAllowed(host); },
                  // Handed to the window's thread.
                  [q](const QString &action) {
                      // Runs later in q's thread, so it holds its own copy of action; a call still
                      // queued when q is destroyed is dropped.
                      QMetaObject::invokeMethod(
                          q, [q, action] { Q_EMIT q->requested(action); }, Qt::QueuedConnection);
                  },
                  [q] { QMetaObject::invokeMethod(q, &Server::paired, Qt::QueuedConnection); }})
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
};

namespace {

MHD_Result accessHandler(void *cls, MHD_Connection *connection, const char *url, const char *method,
                         const char *, const char *upload, size_t *uploadSize, void **context)
{
    return static_cast<Server::Impl *>(cls)->routes.handle(connection, url, method, upload,
                                                           uploadSize, context);
}

// Applied before a byte of the request is read.
MHD_Result acceptPolicy(void *cls, const sockaddr *address, socklen_t)
{
    return static_cast<Server::Impl *>(cls)->admits(address) ? MHD_YES : MHD_NO;
}

void completed(void *, MHD_Connection *, void **context, MHD_RequestTerminationCode)
{
    Routes::completed(context);
}

void quietLogger(void *, const char *, va_list)
{
    // The library's messages may quote a request's headers, and so a cookie: they go nowhere.
}

} // namespace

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
    // Port 0 lets the system choose, so one try is enough. Otherwise at least one port is tried,
    // even with portsTried at 0; 47321 with 10 tries goes up to 47330.
    const int tries = d->options.port == 0 ? 1 : std::max(1, d->options.portsTried);
    for (int i = 0; i < tries && !d->daemon; ++i) {
        const quint16 port = quint16(d->options.port + i);
        // The options are C variadic arguments, whose types the library cannot check: the memory
        // limit must be a size_t, the counts and the timeout unsigned int, and MHD_OPTION_END must
        // close the list.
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
    // With port 0 the number is known only once the socket is bound, so the daemon is asked for
    // it.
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
    d->streams.beginStop(FarewellMs);
    // The pages were told first, while the daemon could still send. This call waits for the
    // network's thread to end, so networkMutex must not be held here: that thread may be waiting
    // for it in admits or hostAllowed, and the two would block each other.
    MHD_stop_daemon(d->daemon);
    d->daemon = nullptr;
    d->streams.endStop();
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
    // Before start the port is 0, so the hosts stay empty here; start builds them from the network
    // stored above.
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
    // A browser keeps the fragment to itself: what follows the # is not in the request it sends.
    return QStringLiteral("http://%1:%2/#%3").arg(host).arg(port).arg(d->pairing.secret());
}

void Server::setState(const QByteArray &json)
{
    d->streams.setState(json);
}

void Server::heartbeat()
{
    d->streams.keepAlive();
}

QList<SessionInfo> Server::sessions() const
{
    return d->pairing.sessions();
}

void Server::forget(int id)
{
    // The session ends before its streams are cut: the other way round, the page could reconnect
    // in between with a session still valid.
    d->pairing.forget(id);
    d->streams.forgotten(id);
}

void Server::forgetAll()
{
    d->pairing.forgetAll();
    d->streams.allForgotten();
}

int Server::openStreams() const
{
    return d->streams.count();
}

} // namespace Phone
