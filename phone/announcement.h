// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

struct AvahiClient;
struct AvahiEntryGroup;
struct AvahiThreadedPoll;

namespace Phone {

// The page announced on the local network (mDNS, through the Avahi daemon) as a web service,
// from a thread of Avahi's own. Without a daemon it waits for one and says so.
class Announcement
{
public:
    explicit Announcement(quint16 port);
    ~Announcement();
    Announcement(const Announcement &) = delete;
    Announcement &operator=(const Announcement &) = delete;

    // The machine's name on the network ("salle.local") once the daemon gave it, else empty.
    QByteArray hostName() const;
    // Why the page is not announced, in French; empty once it is.
    QString problem() const;
    QString serviceName() const;

    // Avahi's callbacks, on its thread.
    void clientChanged(AvahiClient *client, int state);
    void groupChanged(AvahiEntryGroup *group, int state);

private:
    void announce(AvahiClient *client);
    void setProblem(const QString &problem);

    quint16 m_port;
    AvahiThreadedPoll *m_poll = nullptr;
    AvahiClient *m_client = nullptr;
    AvahiEntryGroup *m_group = nullptr;
    char *m_name = nullptr; // avahi's string, changed on a name collision
    mutable QMutex m_mutex;
    QByteArray m_hostName;
    QString m_problem;
};

} // namespace Phone
