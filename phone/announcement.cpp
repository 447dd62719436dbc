// SPDX-License-Identifier: GPL-3.0-or-later
#include "announcement.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <QSysInfo>

namespace Phone {

namespace {

// Announces a web service on the local network through Avahi. The constructor creates a poll and a
// client, then starts the poll's thread; these two functions turn Avahi's C callbacks into calls
// on the Announcement passed as self. A running client leads to announce(), and the entry group's
// later state clears the problem, sets it, or brings a new name and another announce(). m_mutex
// guards the texts that the getters may read from other threads while Avahi's thread changes them.
void onClient(AvahiClient *client, AvahiClientState state, void *self)
{
    static_cast<Announcement *>(self)->clientChanged(client, state);
}

void onGroup(AvahiEntryGroup *group, AvahiEntryGroupState state, void *self)
{
    static_cast<Announcement *>(self)->groupChanged(group, state);
}

const QString NoDaemon = QStringLiteral(
    "Le service d'annonce du réseau (Avahi) ne répond pas : le téléphone trouvera Velmaro par "
    "le code ou l'adresse seulement.");
} // namespace

Announcement::Announcement(quint16 port)
    : m_port(port)
{
    const QByteArray name = "Velmaro (" + QSysInfo::machineHostName().toUtf8() + ')';
    // Set before the client is created, whose first callback may already announce it. Avahi
    // allocates it because avahi_free() releases it.
    m_name = avahi_strdup(name.constData());
    m_poll = avahi_threaded_poll_new();
    if (!m_poll) {
        setProblem(NoDaemon);
        return;
    }
    int error = 0;
    // With AVAHI_CLIENT_NO_FAIL a missing daemon is no error here: the client waits for it in the
    // CONNECTING state.
    m_client = avahi_client_new(avahi_threaded_poll_get(m_poll), AVAHI_CLIENT_NO_FAIL, onClient,
                                this, &error);
    if (!m_client) {
        setProblem(NoDaemon);
        return;
    }
    avahi_threaded_poll_start(m_poll);
}

Announcement::~Announcement()
{
    // Stopped first so that no callback runs during the cleanup. The poll itself is freed after
    // the client, which uses it.
    if (m_poll)
        avahi_threaded_poll_stop(m_poll);
    if (m_client)
        avahi_client_free(m_client); // frees the group too
    if (m_poll)
        avahi_threaded_poll_free(m_poll);
    avahi_free(m_name);
}

QByteArray Announcement::hostName() const
{
    const QMutexLocker lock(&m_mutex);
    return m_hostName;
}

QString Announcement::problem() const
{
    const QMutexLocker lock(&m_mutex);
    return m_problem;
}

QString Announcement::serviceName() const
{
    const QMutexLocker lock(&m_mutex);
    return QString::fromUtf8(m_name);
}

void Announcement::setProblem(const QString &problem)
{
    const QMutexLocker lock(&m_mutex);
    m_problem = problem;
}

// Runs on Avahi's thread (and once inside avahi_client_new).
void Announcement::clientChanged(AvahiClient *client, int state)
{
    switch (AvahiClientState(state)) {
    case AVAHI_CLIENT_S_RUNNING: {
        {
            const QMutexLocker lock(&m_mutex);
            const char *fqdn = avahi_client_get_host_name_fqdn(client);
            m_hostName = fqdn ? QByteArray(fqdn) : QByteArray();
        }
        // The client is passed along because m_client is not yet set when this runs inside
        // avahi_client_new.
        announce(client);
        break;
    }
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The host name is not settled in these states, so the service is withdrawn; the next
        // RUNNING state announces it again.
        if (m_group)
            avahi_entry_group_reset(m_group);
        break;
    case AVAHI_CLIENT_CONNECTING:
    case AVAHI_CLIENT_FAILURE:
        setProblem(NoDaemon);
        break;
    }
}

void Announcement::groupChanged(AvahiEntryGroup *group, int state)
{
    switch (AvahiEntryGroupState(state)) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
        // Only this state confirms the announcement; a successful commit merely starts it.
        setProblem(QString());
        break;
    case AVAHI_ENTRY_GROUP_COLLISION: {
        // Another machine has the name: take the next one ("Velmaro (salle) #2").
        char *next = avahi_alternative_service_name(m_name);
        {
            // The swap is locked so that serviceName() cannot read the freed string.
            const QMutexLocker lock(&m_mutex);
            avahi_free(m_name);
            m_name = next;
        }
        announce(avahi_entry_group_get_client(group));
        break;
    }
    case AVAHI_ENTRY_GROUP_FAILURE:
        setProblem(NoDaemon);
        break;
    default:
        break;
    }
}

void Announcement::announce(AvahiClient *client)
{
    if (!m_group)
        m_group = avahi_entry_group_new(client, onGroup, this);
    if (!m_group) {
        setProblem(NoDaemon);
        return;
    }
    // Empties what an earlier run entered, so the one group can be filled again under the current
    // name.
    avahi_entry_group_reset(m_group);
    // Offered on all interfaces over IPv4; the null domain and host leave both to the daemon's
    // defaults. The commit is tried only if adding succeeded.
    if (avahi_entry_group_add_service(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET,
                                      AvahiPublishFlags(0), m_name, "_http._tcp", nullptr, nullptr,
                                      m_port, "path=/", nullptr)
            < 0
        || avahi_entry_group_commit(m_group) < 0)
        setProblem(NoDaemon);
}

} // namespace Phone
