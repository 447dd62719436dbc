// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound.h"

#include <algorithm>
#include <cmath>
#include <sndfile.h>

Sound Sound::read(const QByteArray &path)
{
    Sound s;
    SF_INFO info{};
    SNDFILE *f = sf_open(path.constData(), SFM_READ, &info);
    // The caller gets the defaults: ok false and no samples.
    if (!f)
        return s;
    s.rate = info.samplerate;
    s.channels = info.channels;
    s.format = info.format;
    s.samples.resize(size_t(info.frames * info.channels));
    s.frames = sf_readf_double(f, s.samples.data(), info.frames);
    // Fewer frames may be read than the header announced. The samples are cut to those really
    // read, and ok is then false.
    s.samples.resize(size_t(s.frames * info.channels));
    sf_close(f);
    s.ok = s.frames == info.frames;
    return s;
}

std::vector<double> Sound::channel(int c, double from, double to) const
{
    // Both ends are capped at the frames there are, so a start past the end gives an empty list.
    // At 8000 Hz, from 0.5 starts at frame 4000.
    const int64_t first = std::min<int64_t>(frames, int64_t(from * rate));
    const int64_t last = to > 0 ? std::min<int64_t>(frames, int64_t(to * rate)) : frames;
    std::vector<double> out;
    for (int64_t i = first; i < last; ++i)
        out.push_back(samples[size_t(i * channels + c)]);
    return out;
}

double Sound::peak() const
{
    double p = 0;
    for (const double v : samples)
        p = std::max(p, std::fabs(v));
    return p;
}

double toneFrequency(const std::vector<double> &x, int rate)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        // Strict on one side only, so a sample of exactly zero counts as one crossing, not two.
        if (x[i - 1] < 0 && x[i] >= 0) {
            // Where the line between the two samples meets zero.
            const double t = double(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0;
    // n crossings enclose n - 1 periods: 11 crossings spread over 1000 samples at 44100 Hz give 10
    // * 44100 / 1000 = 441 Hz.
    return (crossings - 1) * rate / (last - first);
}

double clickTempo(const std::vector<double> &x, int rate)
{
    // Energy in 2 ms hops, then its rises.
    const size_t hop = size_t(rate / 500);
    std::vector<double> energy;
    for (size_t start = 0; start + hop <= x.size(); start += hop) {
        double e = 0;
        for (size_t i = start; i < start + hop; ++i)
            e += x[i] * x[i];
        energy.push_back(e);
    }
    std::vector<double> rise(energy.size(), 0);
    for (size_t i = 1; i < energy.size(); ++i)
        rise[i] = std::max(0.0, energy[i] - energy[i - 1]);
    // Blurred over a few hops, so that a period that is not a whole number of hops still lines
    // its onsets up.
    const int reach = 4;
    std::vector<double> onset(rise.size(), 0);
    for (size_t i = 0; i < rise.size(); ++i)
        for (int k = -reach; k <= reach; ++k)
            if (int64_t(i) + k >= 0 && size_t(int64_t(i) + k) < rise.size())
                onset[i] += rise[size_t(int64_t(i) + k)] * std::exp(-0.5 * k * k / 4.0);
    const double hopSeconds = double(hop) / rate;
    const size_t minLag = size_t(0.25 / hopSeconds), maxLag = size_t(1.5 / hopSeconds);
    // One more lag is computed on each side of the range, so that the parabola has both neighbours
    // even when the peak is at an end.
    std::vector<double> r(maxLag + 2, 0);
    for (size_t lag = minLag - 1; lag <= maxLag + 1 && lag < onset.size(); ++lag)
        for (size_t i = 0; i + lag < onset.size(); ++i)
            r[lag] += onset[i] * onset[i + lag];
    size_t best = minLag;
    // On a tie the shorter lag, so the faster tempo, is kept.
    for (size_t lag = minLag; lag <= maxLag; ++lag)
        if (r[lag] > r[best])
            best = lag;
    // A parabola through the peak and its neighbours places it between hops.
    const double a = r[best - 1], b = r[best], c = r[best + 1];
    const double denominator = a - 2 * b + c;
    // The shift leans towards the higher neighbour: 6, 10, 8 give 0.5 * -2 / -6, about 0.17 of a
    // hop later.
    const double shift = denominator != 0 ? 0.5 * (a - c) / denominator : 0;
    // A lag of 250 hops of 2 ms is 0.5 s between beats, so 120 a minute.
    return 60.0 / ((double(best) + shift) * hopSeconds);
}

double rms(const std::vector<double> &x)
{
    double sum = 0;
    for (const double v : x)
        sum += v * v;
    return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

double cents(double frequency, double reference)
{
    // Both frequencies must be above zero. 880 against 440 gives 1200, an octave, and a lower
    // frequency gives a negative result.
    return 1200 * std::log2(frequency / reference);
}
