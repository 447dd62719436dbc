// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// A WAV file as it was written, read back with libsndfile, and measures that judge it by ear's
// standards: pitch, tempo, level.
struct Sound
{
    bool ok = false;
    int rate = 0;
    int channels = 0;
    int format = 0;
    int64_t frames = 0;
    std::vector<double> samples; // interleaved, full scale at ±1

    static Sound read(const QByteArray &path);
    // One channel, from second from to second to (the whole when to is 0).
    std::vector<double> channel(int c, double from = 0, double to = 0) const;
    double peak() const;
};

// The frequency of a steady tone, from the times of its rising zero crossings.
double toneFrequency(const std::vector<double> &samples, int rate);

// The beats per minute of a click track: the strongest lag of the autocorrelation of its onset
// strength (rises of short-time energy), between 0.25 s and 1.5 s.
double clickTempo(const std::vector<double> &samples, int rate);

double rms(const std::vector<double> &samples);
// Cents from reference to frequency.
double cents(double frequency, double reference);
