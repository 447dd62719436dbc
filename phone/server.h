// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"
#include "network.h"
#include "pairing.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace Phone {

// What the server allows: its port, and the limits that keep many or slow clients harmless.
struct ServerOptions
{
    quint16 port = 47321; // 0: any free port (tests)
    int portsTried = 10; // the default port, then the ones after it
    Clock clock = steadyClock();
    Pairing::Rules pairing;
    unsigned connectionLimit = 256;
    unsigned perAddressLimit = 16;
    unsigned idleTimeoutS = 10; // a connection that sends nothing for that long is closed
    double requestsPerSecond = 10;
    double requestBurst = 40;
    int streamsPerSession = 3;
};

// The page on the local network: its compiled-in files, the pairing, the pushed state and the
// requests of paired phones. The network runs on a thread of its own; what the window must do
// arrives as signals in the object's own thread, and the window's state is handed in with
// setState, so that no client, however slow, ever waits on the window or the window on it.
class Server : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 47321;
    using Options = ServerOptions;

    explicit Server(Options options = Options(), QObject *parent = nullptr);
    ~Server() override;

    // Listens; false with the reason in French when no port could be had. notice says, in
    // French, when the default port was taken and another one is used.
    bool start(QString *why, QString *notice = nullptr);
    // Each open page is told first that the server closes (waiting a quarter of a second at
    // most for them all), then every connection is cut.
    void stop();
    bool isRunning() const;
    quint16 port() const;

    // The machine's addresses and subnets, and its name on the network ("hote.local") or empty.
    void setNetwork(const LocalNetwork &network, const QByteArray &networkName);
    // The address to open, with the pairing secret in its fragment.
    QString pairingUrl() const;
    // The state pushed to every paired page, as JSON.
    void setState(const QByteArray &json);
    // Sends a keep-alive event down every open push connection: the page hears it (so it
    // knows the connection lives), and dead ones then get noticed here.
    void heartbeat();

    QList<SessionInfo> sessions() const;
    // Ends a phone's session, and its open push connections at once.
    void forget(int id);
    void forgetAll();
    int openStreams() const;

Q_SIGNALS:
    // A paired page asks for "play", "stop", "next" or "previous".
    void requested(const QString &action);
    // A phone paired: the secret is spent and the list of phones has one more.
    void paired();

public:
    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace Phone
