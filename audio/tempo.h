// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace Audio {

// The live tempo of a play, in whole percent of the music's own speed; the pitch stays.
constexpr int NormalTempo = 100;
constexpr int MinTempo = 75;
constexpr int MaxTempo = 125;

constexpr bool tempoInRange(int percent)
{
    return percent >= MinTempo && percent <= MaxTempo;
}

// Wall-clock milliseconds that musicMs of music take at a tempo (e.g. the time left of a play:
// remaining music ms × 100 / tempo), rounded to the nearest.
constexpr int wallMsAt(int musicMs, int tempo)
{
    return tempo > 0 ? int((int64_t(musicMs) * NormalTempo * 2 + tempo) / (2 * tempo)) : musicMs;
}

} // namespace Audio
