// SPDX-License-Identifier: GPL-3.0-or-later
#include "service.h"

#include "playerstate.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>

namespace Mpris {

// Puts the player on D-Bus and takes it off again. The constructor hangs both adaptors on
// m_object, publish() registers that object and then a name, and the destructor undoes in reverse
// order whatever m_busName and m_registered say was obtained.
const QString Service::ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString Service::BaseName = QStringLiteral("org.mpris.MediaPlayer2.velmaro");

Service::Service(PlayerState &state, Identity identity, const QDBusConnection &connection,
                 QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
    // Owned by m_object as its children, which is also how QtDBus finds them for ExportAdaptors.
    new RootAdaptor(state, std::move(identity), &m_object);
    new PlayerAdaptor(state, m_connection, ObjectPath, &m_object);
}

Service::~Service()
{
    if (!m_busName.isEmpty())
        m_connection.unregisterService(m_busName);
    if (m_registered)
        m_connection.unregisterObject(ObjectPath);
}

bool Service::publish(QString *why)
{
    if (!m_connection.isConnected()) {
        *why = m_connection.lastError().message();
        if (why->isEmpty())
            *why = QStringLiteral("not connected");
        return false;
    }
    // The object comes before the name, so that a desktop that reacts to the name finds the object
    // already there.
    if (!m_connection.registerObject(ObjectPath, &m_object, QDBusConnection::ExportAdaptors)) {
        *why = QStringLiteral("the object path %1 is taken").arg(ObjectPath);
        return false;
    }
    m_registered = true;
    // A second copy of the program takes a name of its own, as the protocol has it.
    const QString names[] = {BaseName,
                             BaseName + QStringLiteral(".instance")
                                 + QString::number(QCoreApplication::applicationPid())};
    // Process 4242 would fall back to org.mpris.MediaPlayer2.velmaro.instance4242. If both names
    // fail, the object stays registered until the destructor.
    for (const QString &name : names) {
        if (m_connection.registerService(name)) {
            m_busName = name;
            return true;
        }
    }
    *why = m_connection.lastError().message();
    return false;
}

} // namespace Mpris
