// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

// A session bus of the test's own: a dbus-daemon started for it and ended with it, by its pid.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A connection of its own to the bus (each one is another client).
    QDBusConnection connect(const QString &connectionName) const;
    // The environment of a command that must talk to this bus (playerctl, say).
    QProcessEnvironment environment() const;

private:
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_connections; // closed before the daemon ends
};

// Sends a call and waits for its answer while the event loop turns, so that a service of the
// same process can answer it. An invalid message when no answer came.
QDBusMessage callAndWait(const QDBusConnection &connection, const QDBusMessage &call);

// Runs a command on the bus while the event loop turns; its standard output, trimmed, or
// nothing when it failed.
std::optional<QString> runOnBus(const PrivateBus &bus, const QString &program,
                                const QStringList &arguments);
