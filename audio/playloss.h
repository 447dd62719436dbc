// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace Audio {

class TMediaPlayer;

// Whether the play player was given has ended before the end of its music: the audio device went
// away under it (the audio server stopped or killed), or would not start it; the file stalled
// longer than the music read ahead, or a read of it failed. Only reads, as Mode() and Position()
// do.
bool playLost(const TMediaPlayer &player);

// What the window says of it, one French sentence with the cause the player recorded.
QString playLostText(const TMediaPlayer &player);

} // namespace Audio
