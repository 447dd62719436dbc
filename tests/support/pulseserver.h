// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>

#include <sys/types.h>

// A private audio server for one test, started below a folder by scripts/pulse-server.sh (the
// one way the tests start one) with a null sink per name given ("velnull" when none; the first
// is the default), and ended by its pid when this object goes. isRunning() is false, and
// error() says why, when it did not start.
class PulseServer
{
public:
    explicit PulseServer(const QByteArray &folder, const QByteArrayList &sinks = {});
    ~PulseServer();
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    bool isRunning() const { return !m_values.isEmpty(); }
    QString error() const { return m_error; }
    pid_t pid() const;
    // What a client needs to reach it (HOME, XDG_RUNTIME_DIR, PULSE_SERVER, PULSE_SINK).
    QMap<QByteArray, QByteArray> clientVariables() const;
    // env with those variables set.
    QProcessEnvironment
    clientEnvironment(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const;

private:
    QByteArray m_folder;
    QMap<QByteArray, QByteArray> m_values; // the script's NAME=VALUE lines
    QString m_error;
};
