// SPDX-License-Identifier: GPL-3.0-or-later
#include "sortofmusic.h"

#include <cmath>

// Computes a sample from its frame, channel and rate alone, keeping no state, so frames can be
// asked for in any order.
double sortOfMusic(int64_t frame, int channel, int rate)
{
    constexpr double Pi = 3.14159265358979323846;
    const double t = double(frame) / rate;
    // At 48 kHz, frame 240000 is t = 5 s: bar 2, whose root is 196 Hz.
    const int bar = int(t / 2) % 4;
    const double roots[] = {220.0, 246.9, 196.0, 261.6};
    const double f = roots[bar] * (channel ? 1.5 : 1.0);
    double v = 0.12
        * (std::sin(2 * Pi * f * t) + std::sin(2 * Pi * f * 1.26 * t)
           + std::sin(2 * Pi * f * 1.5 * t));
    const double beat = std::fmod(t, 0.5);
    if (beat < 0.01)
        v += 0.3 * std::exp(-beat * 400) * std::sin(2 * Pi * 3000 * beat);
    const uint32_t noise = uint32_t(frame * 1103515245u + 12345u + uint32_t(channel) * 7919u);
    return v + 0.01 * (double(noise >> 16) / 32768.0 - 1.0);
}
