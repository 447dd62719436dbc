// SPDX-License-Identifier: GPL-3.0-or-later
#include "clicks.h"

#include <cmath>

namespace CountIn {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double LengthS = 0.04;
constexpr double DecayS = 0.008; // the envelope falls by e in this time
constexpr double AccentHz = 1760; // A6, a fourth above the other beats' E6: the two are told
constexpr double BeatHz = 1320; // apart at once, even at a low volume
constexpr double AccentLevel = 0.5;
constexpr double BeatLevel = 0.35;

} // namespace

std::vector<float> click(bool accented, int rate)
{
    const double hz = accented ? AccentHz : BeatHz;
    const double level = accented ? AccentLevel : BeatLevel;
    std::vector<float> samples(size_t(std::lround(LengthS * rate)));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / rate;
        samples[i] = float(level * std::exp(-t / DecayS) * std::sin(2 * Pi * hz * t));
    }
    return samples;
}

} // namespace CountIn
