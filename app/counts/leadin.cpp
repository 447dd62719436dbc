// SPDX-License-Identifier: GPL-3.0-or-later
#include "leadin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Counts {

// Works out the numbers and bytes of a count-in from a grid, a start point and a tempo. All three
// functions depend on their arguments alone.
double countedStart(const Beats::Grid &grid, double start)
{
    if (const std::optional<double> downbeat = grid.nearestDownbeat(start))
        return *downbeat;
    const qsizetype at = grid.beatAt(start);
    // A start exactly on a beat is kept, not pushed to the next one.
    if (at >= 0 && grid.beats()[at].time == start)
        return start;
    if (at + 1 < grid.size())
        return grid.beats()[at + 1].time;
    return start;
}

double countInPeriod(const Beats::Grid &grid, double start, int tempo)
{
    // A beat of 0.5 s at tempo 125 lasts 0.4 s; a tempo of 0 or less gives 0.
    return tempo > 0 ? grid.periodAt(start) * 100.0 / tempo : 0.0;
}

QByteArray streamBytes(const std::vector<float> &samples, Audio::SampleKind kind)
{
    QByteArray bytes;
    if (kind == Audio::SampleKind::Float) {
        bytes.resize(qsizetype(samples.size() * sizeof(float)));
        std::memcpy(bytes.data(), samples.data(), size_t(bytes.size()));
        return bytes;
    }
    bytes.resize(qsizetype(samples.size() * sizeof(int16_t)));
    auto *out = reinterpret_cast<int16_t *>(bytes.data());
    // 1.2 scales to 39320 and is clipped to 32767.
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = int16_t(std::clamp(std::lround(samples[i] * 32767.0f), -32768L, 32767L));
    return bytes;
}

} // namespace Counts
