// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ebur128.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Loudness {

namespace {

// Frames decoded and metered at a time: large enough that the calls cost nothing, small enough
// that a cancel is seen within a few milliseconds.
constexpr sf_count_t BlockFrames = 8192;

struct SndfileCloser
{
    void operator()(SNDFILE *f) const { sf_close(f); }
};

struct MeterDestroyer
{
    void operator()(ebur128_state *s) const { ebur128_destroy(&s); }
};

double decibels(double amplitude)
{
    return amplitude > 0 ? 20 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}

} // namespace

Failure measureFile(const QByteArray &path, Measurement &result)
{
    const std::atomic<bool> never{false};
    return measureFile(path, result, never);
}

Failure measureFile(const QByteArray &path, Measurement &result, const std::atomic<bool> &cancel)
{
    result = Measurement();
    if (path.isEmpty() || path.contains('\0'))
        return Failure::of(Problem::Unreadable, path, ENOENT);
    // Opened without blocking, so that a fifo is seen for what it is instead of waited on.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Failure::of(Problem::Unreadable, path, errno);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Failure::of(Problem::NotRegular, path);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_fd(fd, SFM_READ, &info, SF_TRUE));
    if (!file)
        // The error number, not sf_strerror(nullptr): that one is a buffer that every failed open
        // in any thread writes. libsndfile has closed the descriptor.
        return Failure::of(Problem::NotAudio, path, 0, sf_error_number(sf_error(nullptr)));
    if (info.frames <= 0)
        return Failure::of(Problem::Empty, path);
    if (info.samplerate < MinRate || info.samplerate > MaxRate || info.channels < 1
        || info.channels > MaxChannels)
        return Failure::of(Problem::Unsupported, path);

    std::unique_ptr<ebur128_state, MeterDestroyer> meter(
        ebur128_init(unsigned(info.channels), unsigned(info.samplerate),
                     EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!meter)
        return Failure::of(Problem::Unsupported, path);

    std::vector<float> block(size_t(BlockFrames) * size_t(info.channels));
    sf_count_t total = 0;
    for (;;) {
        if (cancel.load(std::memory_order_relaxed))
            return Failure::of(Problem::Cancelled, path);
        const sf_count_t got = sf_readf_float(file.get(), block.data(), BlockFrames);
        if (got <= 0)
            break;
        if (ebur128_add_frames_float(meter.get(), block.data(), size_t(got)) != EBUR128_SUCCESS)
            return Failure::of(Problem::Unsupported, path);
        total += got;
    }
    // A file cut short in its data ends where the data ends; an error of the decoder does not.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        return Failure::of(Problem::ReadFailed, path, 0, sf_strerror(file.get()));
    if (total == 0)
        return Failure::of(Problem::Empty, path);

    double loudness = 0;
    if (ebur128_loudness_global(meter.get(), &loudness) == EBUR128_SUCCESS)
        result.integratedLufs = loudness;
    double peak = 0;
    for (int c = 0; c < info.channels; ++c) {
        double channelPeak = 0;
        if (ebur128_true_peak(meter.get(), unsigned(c), &channelPeak) == EBUR128_SUCCESS)
            peak = std::max(peak, channelPeak);
    }
    result.truePeakDbtp = decibels(peak);
    return Failure();
}

} // namespace Loudness
