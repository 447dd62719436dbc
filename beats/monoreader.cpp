// SPDX-License-Identifier: GPL-3.0-or-later
#include "monoreader.h"

#include <toolkit/systemerror.h>

#include <sndfile.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Beats {

namespace {

// The rates the player plays, and so the rates a beat is looked for in.
constexpr int MinRate = 8000;
constexpr int MaxRate = 192000;

bool isWaveType(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
}

} // namespace

MonoReader::~MonoReader()
{
    if (m_file)
        sf_close(m_file);
    if (m_fd >= 0)
        ::close(m_fd);
}

QString MonoReader::open(const QByteArray &path)
{
    // O_NONBLOCK: a fifo named like a WAV file must not hang the reader.
    m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0)
        return Toolkit::frenchCause(errno, Toolkit::Access::Read);
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Toolkit::frenchCause(ENXIO, Toolkit::Access::Read);
    SF_INFO info{};
    // The descriptor stays ours, closed after libsndfile is done with it, whatever happens.
    m_file = sf_open_fd(m_fd, SFM_READ, &info, SF_FALSE);
    if (!m_file)
        return QStringLiteral("ce n'est pas un fichier WAV lisible");
    if (!isWaveType(info.format) || info.channels < 1)
        return QStringLiteral("ce n'est pas un fichier WAV");
    if (info.samplerate < MinRate || info.samplerate > MaxRate)
        return QStringLiteral("sa fréquence d'échantillonnage (%1 Hz) n'est pas prise en charge")
            .arg(info.samplerate);
    m_rate = info.samplerate;
    m_channels = info.channels;
    m_frames = info.frames;
    return {};
}

int64_t MonoReader::read(float *out, int64_t count)
{
    if (!m_file || count <= 0)
        return 0;
    m_block.resize(size_t(count) * size_t(m_channels));
    const int64_t got = sf_readf_float(m_file, m_block.data(), count);
    for (int64_t i = 0; i < got; ++i) {
        float sum = 0;
        for (int c = 0; c < m_channels; ++c)
            sum += m_block[size_t(i * m_channels + c)];
        out[i] = sum / float(m_channels);
    }
    return got > 0 ? got : 0;
}

} // namespace Beats
