// SPDX-License-Identifier: GPL-3.0-or-later
#include "reference.h"

#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <vector>

// Gives tests a reference to compare with: one function decodes a range of frames through
// libsndfile, the other makes a large silent WAV file cheaply. Decoding reads blocks from the
// start and keeps the part of each that overlaps the range; a file that cannot be opened gives an
// empty array. Writing lets libsndfile make a tiny file, enlarges it, patches its header, then
// opens it again to confirm the length.
QByteArray referenceFrames(const QByteArray &path, bool asFloat, int64_t from, int64_t count)
{
    SF_INFO info{};
    SNDFILE *f = sf_open(path.constData(), SFM_READ, &info);
    if (!f)
        return QByteArray();
    const int sample = asFloat ? 4 : 2;
    const int64_t frameBytes = int64_t(info.channels) * sample;
    std::vector<char> block(size_t(4096 * frameBytes));
    QByteArray out;
    int64_t at = 0;
    for (;;) {
        const sf_count_t n = asFloat
            ? sf_readf_float(f, reinterpret_cast<float *>(block.data()), 4096)
            : sf_readf_short(f, reinterpret_cast<short *>(block.data()), 4096);
        if (n <= 0)
            break;
        // For from = 5000 and count = 1000, the first block (0 to 4095) gives begin 5000 past end
        // 4096 and adds nothing; in the second, at = 4096, frames 904 to 1903 are taken.
        const int64_t begin = std::max<int64_t>(from - at, 0);
        int64_t end = n;
        if (count >= 0)
            end = std::min<int64_t>(end, from + count - at);
        if (end > begin)
            out.append(block.data() + begin * frameBytes, (end - begin) * frameBytes);
        at += n;
        if (count >= 0 && at >= from + count)
            break;
    }
    sf_close(f);
    return out;
}

// True only if libsndfile, reading the result, finds the requested number of frames. A frame may
// have at most 16 channels, the size of the block of zeros.
bool writeSparseWav(const QByteArray &path, int rate, int channels, int64_t frames)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(path.constData(), SFM_WRITE, &info);
    if (!f)
        return false;
    const short one[16] = {};
    sf_writef_short(f, one, 1);
    sf_close(f);
    // libsndfile wrote the plain 44-byte header; stretch the file to its full size (the hole
    // reads as zeros) and let the header's two sizes say so.
    const int64_t data = frames * 2 * channels;
    const int fd = ::open(path.constData(), O_RDWR);
    if (fd < 0)
        return false;
    char head[44];
    // The file is stretched only if the data chunk's name is at byte 36, which shows that the
    // header has the expected 44 bytes.
    bool ok = ::pread(fd, head, 44, 0) == 44 && memcmp(head + 36, "data", 4) == 0
        && ::ftruncate(fd, off_t(44 + data)) == 0;
    // Writes a little-endian 32-bit number, as WAV wants; after a first failure the later calls
    // write nothing.
    const auto put = [&](off_t at, uint32_t value) {
        const unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                        uint8_t(value >> 24)};
        ok = ok && ::pwrite(fd, bytes, 4, at) == 4;
    };
    // The RIFF size leaves out its own first 8 bytes: 44 + data − 8. For 48000 stereo frames, data
    // is 192000 and this is 192036. Both sizes have to fit in 32 bits.
    put(4, uint32_t(36 + data));
    put(40, uint32_t(data));
    ::close(fd);
    if (!ok)
        return false;
    SF_INFO again{};
    f = sf_open(path.constData(), SFM_READ, &again);
    if (!f)
        return false;
    sf_close(f);
    return again.frames == frames;
}
