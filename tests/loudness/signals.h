// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

// Test signals for the loudness tests, each sample(frame, channel) in -1..1.
namespace Signals {

// A sine of frequency hz at amplitude (1: full scale), on every channel.
std::function<double(int64_t, int)> sine(double hz, double amplitude, int rate);

// Pink-ish noise (white noise from a fixed seed through Paul Kellet's economy filter) times
// level, its own noise on each channel; the same samples every run. At level 1 its RMS is about
// 0.43 and it peaks near 1.95: a level of 0.1 gives about -27 dBFS RMS with peaks near -14 dBFS.
std::function<double(int64_t, int)> pinkNoise(double level);

// A quiet 1 kHz sine (amplitude 0.1, -20 dBFS) with one period of it at full scale from burstS
// seconds: a loud short transient over a quiet music, with no step at either end.
std::function<double(int64_t, int)> transient(double burstS, int rate);

// dB of an amplitude: 20 log10.
double decibels(double amplitude);

} // namespace Signals
