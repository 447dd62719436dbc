// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failure.h"
#include "measurement.h"

#include <QByteArray>

#include <atomic>

namespace Loudness {

// The rates and channel counts measured; outside them the meter's filters are not defined.
inline constexpr int MinRate = 8000;
inline constexpr int MaxRate = 384000;
inline constexpr int MaxChannels = 64;

// Measures the music of an audio file that libsndfile reads (a WAV above all): its integrated
// loudness and true peak by EBU R 128, through libebur128. The file is decoded a block at a time,
// so memory stays the same whatever its length. Channels weigh as libebur128's default map gives
// them (1 and 2 left and right, 3 centre, 4 not counted as the LFE, 5 and 6 surround, those past
// the sixth not counted); a mono file counts as one channel, so that a full-scale 1 kHz sine reads
// -3.01 LUFS. A file that is not a regular one is refused without waiting on it (a fifo with no
// writer). cancel is looked at between blocks. Safe to call from any thread, several at once.
Failure measureFile(const QByteArray &path, Measurement &result, const std::atomic<bool> &cancel);
Failure measureFile(const QByteArray &path, Measurement &result);

} // namespace Loudness
