// SPDX-License-Identifier: GPL-3.0-or-later
#include "privatebus.h"

#include <QDBusPendingCall>
#include <QTest>

// Starts a dbus-daemon as a direct child, learns its address from its standard output and hands
// that address to connections and child processes. An empty address means that the bus did not
// come up. The free functions wait by turning the event loop, so a service in this process can
// answer meanwhile.
PrivateBus::PrivateBus()
{
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000))
        return;
    // Goes on until a whole line is there, and stops when 5 s pass without output or the daemon
    // ends; the address is then empty if nothing was printed.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) { }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
}

QDBusConnection PrivateBus::connect(const QString &connectionName) const
{
    // Remembered so that the destructor can close it. Names must differ within the process, since
    // Qt hands back the existing connection for a name in use.
    m_connections << connectionName;
    return QDBusConnection::connectToBus(m_address, connectionName);
}

QProcessEnvironment PrivateBus::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return env;
}

QDBusMessage callAndWait(const QDBusConnection &connection, const QDBusMessage &call)
{
    // The call's own limit of 10 s is below the 15 s wait, so a silent service normally yields an
    // error reply rather than the invalid message.
    QDBusPendingCall pending = connection.asyncCall(call, 10000);
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 15000))
        return QDBusMessage();
    return pending.reply();
}

std::optional<QString> runOnBus(const PrivateBus &bus, const QString &program,
                                const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(bus.environment());
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return std::nullopt;
    // A blocking waitForFinished here would keep a service in this process from answering the
    // command.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 15000)) {
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
