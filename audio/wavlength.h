// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace Audio {

// The length in whole milliseconds of the WAV file at path, as the player gives it once open;
// -1 when it cannot be played, with the player's reason in why (a sentence).
int lengthOfWav(const QByteArray &path, QString *why = nullptr);

} // namespace Audio
