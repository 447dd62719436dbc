// SPDX-License-Identifier: GPL-3.0-or-later
#include "soundcheck.h"

#include <algorithm>
#include <cmath>

// Makes the test signal and measures recordings of it. clickTrackSample computes one frame from
// its index alone; clickFrames finds the bursts, and its list lets toneHz measure the pitch
// between them, where no burst disturbs the zero crossings. longestQuiet and firstSound work on
// plain sample levels. Positions are frames of the recording, and rate must be that of the samples
// passed.
double clickTrackSample(int64_t frame, int rate)
{
    const double t = double(frame) / rate;
    double s = 0.25 * std::sin(2 * M_PI * ToneHz * t);
    const int64_t spacing = std::llround(ClickSpacingSeconds * rate);
    const int64_t p = frame % spacing;
    const int64_t length = rate / 1000;
    // The burst fades linearly to nothing over its length (48 frames at 48 kHz). Tone and burst
    // together stay within 0.75, so nothing clips.
    if (p < length)
        s += 0.5 * std::sin(2 * M_PI * 6000.0 * double(p) / rate) * (1.0 - double(p) / length);
    return s;
}

std::vector<double> clickFrames(const std::vector<int16_t> &samples, int rate, int64_t from)
{
    // Two zeros on the tone's frequency take it away; what is left is the clicks.
    const double c = 2 * std::cos(2 * M_PI * ToneHz / rate);
    // For a pure sine of that frequency, x[n] + x[n−2] equals c · x[n−1], so the tone leaves
    // almost nothing. It reads two samples back, hence n starts at 2 at least.
    const auto residue = [&](size_t n) {
        return std::fabs(double(samples[n]) - c * samples[n - 1] + samples[n - 2]);
    };
    const double threshold = 0.08 * 32768;
    std::vector<double> clicks;
    for (size_t n = size_t(std::max<int64_t>(from, 2)); n < samples.size(); ++n) {
        if (residue(n) < threshold)
            continue;
        // The burst's peak within the next 3 ms.
        size_t peak = n;
        const size_t end = std::min(samples.size(), n + size_t(rate * 3 / 1000));
        for (size_t k = n; k < end; ++k)
            if (residue(k) > residue(peak))
                peak = k;
        clicks.push_back(double(peak));
        // Jumps 100 ms, so that the rest of a burst is not counted as another click; two real
        // clicks closer than that would be merged.
        n += size_t(rate / 10); // clicks are far apart
    }
    return clicks;
}

// Counts whole periods in each stretch and divides their sum by the frames they span. The clicks
// must be in ascending order, since they become the edges between stretches.
double toneHz(const std::vector<int16_t> &samples, int rate, int64_t from, int64_t to,
              const std::vector<double> &clicks)
{
    const int64_t margin = rate / 50;
    from = std::max<int64_t>(from, 1);
    to = std::min<int64_t>(to, int64_t(samples.size()));
    double cycles = 0, span = 0;
    // Each stretch between two clicks on its own: a whole number of periods, between its first
    // and last rising crossings.
    std::vector<double> edges{double(from)};
    for (double c : clicks)
        if (c > from && c < to)
            edges.push_back(c);
    edges.push_back(double(to));
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        const int64_t a = int64_t(edges[e]) + margin;
        const int64_t b = int64_t(edges[e + 1]) - margin;
        double first = -1, last = -1;
        int count = 0;
        for (int64_t n = std::max<int64_t>(a, 1); n < b; ++n) {
            if (samples[size_t(n - 1)] < 0 && samples[size_t(n)] >= 0) {
                // The crossing is placed between two samples by a straight line: −100 then 300
                // puts it a quarter of a frame after the first.
                const double x = double(n - 1)
                    + double(-samples[size_t(n - 1)])
                        / double(samples[size_t(n)] - samples[size_t(n - 1)]);
                if (first < 0)
                    first = x;
                last = x;
                ++count;
            }
        }
        // Three crossings enclose two periods, hence count − 1; shorter stretches are left out.
        if (count >= 3) {
            cycles += count - 1;
            span += last - first;
        }
    }
    // At least 50 ms of tone is needed. At 48 kHz, 44 periods over 4800 frames give 440 Hz.
    return span > rate / 20 ? cycles * rate / span : 0.0;
}

int64_t longestQuiet(const std::vector<int16_t> &samples, int64_t from, int64_t to, int level)
{
    int64_t longest = 0, run = 0;
    to = std::min<int64_t>(to, int64_t(samples.size()));
    for (int64_t n = std::max<int64_t>(from, 0); n < to; ++n) {
        // A single sample at or above the level ends the run, so the zero crossings of a sounding
        // tone make only short ones.
        run = std::abs(int(samples[size_t(n)])) < level ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

int64_t firstSound(const std::vector<int16_t> &samples, int64_t from, int level)
{
    for (int64_t n = std::max<int64_t>(from, 0); n < int64_t(samples.size()); ++n)
        if (std::abs(int(samples[size_t(n)])) >= level)
            return n;
    return -1;
}
