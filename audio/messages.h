// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace Audio {

// The French texts that an output gives the user, shared by every output so that the window
// shows the same words whichever one plays.

// No device to open at all (no audio server).
inline QString noDeviceText()
{
    return QStringLiteral("Aucune sortie audio n'est disponible : le serveur audio ne répond pas.");
}

// The device went away under a stream, or cannot start one any more.
inline QString deviceGoneText()
{
    return QStringLiteral("la sortie audio a disparu (serveur audio arrêté ?)");
}

} // namespace Audio
