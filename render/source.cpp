// SPDX-License-Identifier: GPL-3.0-or-later
#include "source.h"

#include <vector>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Render {

namespace {

constexpr sf_count_t MeasureBlock = 16384;

} // namespace

Source::~Source()
{
    if (m_file)
        sf_close(m_file);
    if (m_fd >= 0)
        ::close(m_fd);
}

Failure Source::open(const QByteArray &path)
{
    m_path = path;
    if (path.isEmpty() || path.contains('\0'))
        return Failure::of(Problem::SourceUnreadable, path, ENOENT);
    // O_NONBLOCK keeps the open of a fifo from waiting for a writer.
    m_fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return Failure::of(Problem::SourceUnreadable, path, errno);
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return Failure::of(Problem::SourceUnreadable, path, errno);
    if (!S_ISREG(st.st_mode))
        return Failure::of(Problem::SourceNotRegular, path);
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    return openDecoder();
}

Failure Source::openDecoder()
{
    if (m_file)
        sf_close(m_file);
    m_file = nullptr;
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        return Failure::of(Problem::SourceUnreadable, m_path, errno);
    m_info = SF_INFO{};
    // libsndfile closes the descriptor it was given when an open fails, whatever its close flag
    // says: it gets a copy of its own, so that ours is closed once, by us, and never a file that
    // another thread opened meanwhile under the same number.
    const int copy = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return Failure::of(Problem::SourceUnreadable, m_path, errno);
    m_file = sf_open_fd(copy, SFM_READ, &m_info, SF_TRUE);
    if (!m_file) {
        Failure f = Failure::of(Problem::SourceNotAudio, m_path);
        // The error number, not sf_strerror(nullptr): that one is a buffer that every failed
        // open in any thread writes.
        f.detail = sf_error_number(sf_error(nullptr));
        return f;
    }
    if (m_info.channels < 1 || m_info.samplerate < 1) {
        sf_close(m_file);
        m_file = nullptr;
        return Failure::of(Problem::SourceNotAudio, m_path);
    }
    return {};
}

Failure Source::rewind()
{
    const SF_INFO before = m_info;
    const Failure f = openDecoder();
    if (!f.ok())
        return Failure::of(Problem::SourceReadFailed, m_path, f.error);
    // The file changed under us between two passes.
    if (m_info.channels != before.channels || m_info.samplerate != before.samplerate)
        return Failure::of(Problem::SourceReadFailed, m_path);
    return {};
}

sf_count_t Source::read(float *data, sf_count_t frames)
{
    return m_file ? sf_readf_float(m_file, data, frames) : 0;
}

sf_count_t Source::read(double *data, sf_count_t frames)
{
    return m_file ? sf_readf_double(m_file, data, frames) : 0;
}

Failure Source::measure(Measure &result, const std::atomic<bool> &cancel,
                        const std::function<void(double)> &progress)
{
    result = Measure{};
    const int channels = m_info.channels;
    std::vector<double> block(size_t(MeasureBlock * channels));
    // The header's count only steers the progress; the decoded frames are what counts.
    const double expected = double(qMax<sf_count_t>(1, m_info.frames));
    for (;;) {
        if (cancel.load())
            return Failure::of(Problem::Cancelled, m_path);
        const sf_count_t n = read(block.data(), MeasureBlock);
        if (n <= 0)
            break;
        for (sf_count_t i = 0; i < n * channels; ++i)
            result.peak = qMax(result.peak, std::fabs(block[i]));
        result.frames += n;
        if (progress)
            progress(qMin(1.0, double(result.frames) / expected));
    }
    if (result.frames == 0)
        return Failure::of(Problem::SourceEmpty, m_path);
    return rewind();
}

int wavFormatFor(const SF_INFO &source)
{
    // libsndfile accepts MPEG in WAV but fails to write it: decoded MP3 goes to PCM.
    switch (source.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    default:
        break;
    }
    SF_INFO wav{};
    wav.samplerate = source.samplerate;
    wav.channels = source.channels;
    wav.format = SF_FORMAT_WAV | (source.format & SF_FORMAT_SUBMASK);
    if (sf_format_check(&wav))
        return wav.format;
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

bool isIntegerFormat(int format)
{
    const int sub = format & SF_FORMAT_SUBMASK;
    return sub != SF_FORMAT_FLOAT && sub != SF_FORMAT_DOUBLE;
}

} // namespace Render
