// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The live tempo's benchmarks (bench_audio's parts "tempo-cpu", "tempo-latency", "engines").

// CPU per second of playback at 105 % against 100 % (the same player and file), and against
// `rubberband --realtime` stretching the same file by the same ratio.
void benchTempoCpu(const QByteArray &sink, int seconds);
// From setTempo() to the first changed frame at the monitor, against Play() to the first frame
// (the same player, the same run).
void benchTempoLatency(const QByteArray &sink);
// The engines the player could use, on the same fixture: CPU per second of output, start delay
// and how wide a click comes out, for the choice's record.
void benchEngines();
