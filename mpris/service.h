// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "adaptors.h"

#include <QDBusConnection>
#include <QObject>

namespace Mpris {

class PlayerState;

// The player on a bus, as desktops look for it: the object /org/mpris/MediaPlayer2 with both
// interfaces, under the name org.mpris.MediaPlayer2.velmaro, or with ".instance<pid>" after it
// when another copy of the program holds that name. Leaves the bus when destroyed.
class Service : public QObject
{
    Q_OBJECT
public:
    Service(PlayerState &state, Identity identity, const QDBusConnection &connection,
            QObject *parent = nullptr);
    ~Service() override;

    // Puts the object and the name on the bus; false, with the reason in why, when the bus
    // refuses or is not there.
    bool publish(QString *why);
    // The name taken, once published.
    QString busName() const { return m_busName; }

    static const QString ObjectPath;
    static const QString BaseName;

private:
    QDBusConnection m_connection;
    PlayerObject m_object; // what the adaptors hang on
    QString m_busName;
    bool m_registered = false;
};

} // namespace Mpris
