// SPDX-License-Identifier: GPL-3.0-or-later
#include "wavfile.h"

#include <vector>

namespace {

// Writes spec.frames frames in blocks, sample(frame, channel) for each, through libsndfile's
// write call for that sample type (doubles are scaled, shorts are written as they are).
template<typename Sample, typename Write>
bool writeFrames(const QByteArray &path, const WavSpec &spec,
                 const std::function<Sample(int64_t frame, int channel)> &sample, Write write)
{
    SF_INFO info{};
    info.samplerate = spec.rate;
    info.channels = spec.channels;
    info.format = spec.format;
    SNDFILE *f = sf_open(path.constData(), SFM_WRITE, &info);
    if (!f)
        return false;
    std::vector<Sample> block;
    const int chunk = 4096;
    for (int64_t start = 0; start < spec.frames; start += chunk) {
        // The last block may be short: 4800 frames go out as 4096 and then 704.
        const int64_t n = std::min<int64_t>(chunk, spec.frames - start);
        block.resize(size_t(n * spec.channels));
        // Samples are interleaved by frame: in stereo, frame 1 of channel 0 lands at index 2.
        for (int64_t i = 0; i < n; ++i)
            for (int c = 0; c < spec.channels; ++c)
                block[size_t(i * spec.channels + c)] = sample(start + i, c);
        // The sf_writef calls count frames, not samples, so the result is compared with n alone.
        if (write(f, block.data(), n) != n) {
            sf_close(f);
            return false;
        }
    }
    return sf_close(f) == 0;
}

} // namespace

bool writeWav(const QByteArray &path, const WavSpec &spec,
              const std::function<double(int64_t frame, int channel)> &sample)
{
    return writeFrames<double>(path, spec, sample, sf_writef_double);
}

int16_t frameIndexSample(int64_t frame, int channel)
{
    // Frame 40000 gives 7232 on channel 0 and 1 on channel 1, since 40000 = 32768 + 7232. Fifteen
    // bits keep both values non-negative; indexes repeat from 2^30 on.
    const int64_t bits = channel == 0 ? (frame & 0x7fff) : ((frame >> 15) & 0x7fff);
    return int16_t(bits);
}

int64_t frameIndexOf(int16_t left, int16_t right)
{
    // Encoded samples are never negative, so a negative one cannot be an index. Silence (0, 0)
    // decodes as frame 0.
    if (left < 0 || right < 0)
        return -1;
    return int64_t(left) | (int64_t(right) << 15);
}

// The format in spec must keep 16-bit values exactly, as the default does, or the indexes do not
// survive.
bool writeIndexedWav(const QByteArray &path, const WavSpec &spec)
{
    // Channels past the second stay silent.
    return writeFrames<short>(
        path, spec,
        [](int64_t frame, int channel) -> short {
            return channel < 2 ? frameIndexSample(frame, channel) : 0;
        },
        sf_writef_short);
}
