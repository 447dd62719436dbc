// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulseserver.h"

#include <QFile>
#include <QProcess>

namespace {

// Starts and stops a sound server by running a bash script, and keeps the NAME=VALUE lines that
// the start printed. Those values are the whole state: an empty map means not running, and the pid
// and client settings are looked up in it. Both runs of the script block the caller until it ends
// or the time limit kills it.
const char *const ClientVariables[] = {"HOME", "XDG_RUNTIME_DIR", "PULSE_SERVER", "PULSE_SINK"};

// Bounds the script's own start-up wait (5 s) with room to spare.
constexpr int ScriptTimeoutMs = 30000;

QString script()
{
    return QStringLiteral(VELMARO_PULSE_SERVER_SCRIPT);
}

} // namespace

PulseServer::PulseServer(const QByteArray &folder, const QByteArrayList &sinks)
    : m_folder(folder)
{
    QStringList args = {QStringLiteral("start"), QFile::decodeName(folder)};
    for (const QByteArray &sink : sinks)
        args << QString::fromUtf8(sink);
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{script()} + args);
    // Also false when bash could not be started at all, which is why the error string is added.
    if (!p.waitForFinished(ScriptTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        m_error = QStringLiteral("pulse-server.sh did not finish: ") + p.errorString();
        return;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QString::fromUtf8(p.readAllStandardError());
        return;
    }
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        // Splits at the first "=", so "A=b=c" gives "A" and "b=c"; lines without a name are
        // skipped.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            m_values.insert(line.left(equals), line.mid(equals + 1));
    }
    // Without a pid the other values are dropped, so that isRunning() is false.
    if (!m_values.contains("VELMARO_PULSE_PID")) {
        m_error = QStringLiteral("pulse-server.sh named no server");
        m_values.clear();
    }
}

PulseServer::~PulseServer()
{
    QProcess p;
    p.start(QStringLiteral("bash"),
            {script(), QStringLiteral("stop"), QFile::decodeName(m_folder)});
    if (!p.waitForFinished(ScriptTimeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
}

pid_t PulseServer::pid() const
{
    // 0 when not running. Check isRunning() before signalling it, as kill() takes 0 to mean the
    // caller's own process group.
    return pid_t(m_values.value("VELMARO_PULSE_PID").toInt());
}

QMap<QByteArray, QByteArray> PulseServer::clientVariables() const
{
    QMap<QByteArray, QByteArray> out;
    for (const char *name : ClientVariables)
        out.insert(name, m_values.value(name));
    return out;
}

QProcessEnvironment PulseServer::clientEnvironment(QProcessEnvironment env) const
{
    const auto variables = clientVariables();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        env.insert(QString::fromUtf8(it.key()), QFile::decodeName(it.value()));
    return env;
}
