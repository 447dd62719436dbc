// SPDX-License-Identifier: GPL-3.0-or-later
#include "signals.h"

#include <cmath>
#include <memory>
#include <vector>

namespace Signals {

namespace {

constexpr double Pi = 3.14159265358979323846;

// White noise in -1..1 from a 64-bit LCG, one stream per channel, indexed by frame: the same
// sample for the same frame whatever order it is asked in.
double white(int64_t frame, int channel)
{
    uint64_t x =
        uint64_t(frame) * 6364136223846793005ull + uint64_t(channel + 1) * 1442695040888963407ull;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return double(x >> 11) / double(1ull << 52) - 1.0;
}

} // namespace

std::function<double(int64_t, int)> sine(double hz, double amplitude, int rate)
{
    return [=](int64_t frame, int) {
        return amplitude * std::sin(2 * Pi * hz * double(frame) / rate);
    };
}

std::function<double(int64_t, int)> pinkNoise(double level)
{
    // Filtered in order, per channel, up to the frame asked (a writer asks in order).
    struct State
    {
        double b0 = 0, b1 = 0, b2 = 0;
        int64_t next = 0;
        double last = 0;
    };
    auto states = std::make_shared<std::vector<State>>(64);
    return [=](int64_t frame, int channel) {
        State &s = (*states)[size_t(channel)];
        if (frame + 1 < s.next)
            s = State(); // asked again from an earlier frame: filtered again from the start
        while (s.next <= frame) {
            const double w = white(s.next, channel);
            s.b0 = 0.99765 * s.b0 + w * 0.0990460;
            s.b1 = 0.96300 * s.b1 + w * 0.2965164;
            s.b2 = 0.57000 * s.b2 + w * 1.0526913;
            s.last = (s.b0 + s.b1 + s.b2 + w * 0.1848) / 4.0;
            ++s.next;
        }
        return s.last * level;
    };
}

std::function<double(int64_t, int)> transient(double burstS, int rate)
{
    const int64_t start = std::llround(burstS * rate);
    const int64_t end = start + rate / 1000;
    return [=](int64_t frame, int) {
        if (frame >= start && frame < end)
            return std::sin(2 * Pi * 1000 * double(frame - start) / rate);
        return 0.1 * std::sin(2 * Pi * 1000 * double(frame - start) / rate);
    };
}

double decibels(double amplitude)
{
    return 20 * std::log10(amplitude);
}

} // namespace Signals
