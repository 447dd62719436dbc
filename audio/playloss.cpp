// SPDX-License-Identifier: GPL-3.0-or-later
#include "playloss.h"

#include "mediaplayer.h"
#include "messages.h"

namespace Audio {

bool playLost(const TMediaPlayer &player)
{
    // A play that ran to its end stands at the length.
    return player.Mode() == MediaMode::Stopped && player.Position() < player.Length();
}

QString playLostText(const TMediaPlayer &player)
{
    // Asked before poll() has acted on the end, or after.
    QString cause = player.endError();
    if (cause.isEmpty())
        cause = player.lastError().isEmpty() ? deviceGoneText() : player.lastError();
    return QStringLiteral("Lecture interrompue : %1.").arg(cause);
}

} // namespace Audio
