// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct sf_private_tag;

namespace Beats {

// A WAV file (RIFF WAVE, WAVE_FORMAT_EXTENSIBLE or RF64) read through libsndfile a block at a
// time as one channel, the mean of its channels: memory stays the same whatever its length.
class MonoReader
{
public:
    MonoReader() = default;
    ~MonoReader();
    MonoReader(const MonoReader &) = delete;
    MonoReader &operator=(const MonoReader &) = delete;

    // Opens path (once); the French reason when it cannot be read as a WAV file, else empty.
    QString open(const QByteArray &path);
    int rate() const { return m_rate; }
    int64_t frames() const { return m_frames; }
    // Fills out with up to count frames; fewer at the end of the data (a file cut short ends
    // where its data ends), 0 after it.
    int64_t read(float *out, int64_t count);

private:
    sf_private_tag *m_file = nullptr;
    int m_fd = -1;
    int m_rate = 0;
    int m_channels = 0;
    int64_t m_frames = 0;
    std::vector<float> m_block;
};

} // namespace Beats
