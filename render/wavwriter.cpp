// SPDX-License-Identifier: GPL-3.0-or-later
#include "wavwriter.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Render {

// Encodes audio through libsndfile, which sends its bytes back through the static callbacks into
// m_file. The calls go open(), write() as often as needed, then finish() and place(), or commit()
// for both. A callback can only answer with a count, so writeBytes() leaves the errno in m_error,
// where failed() picks it up.
WavWriter::WavWriter(const QByteArray &target, int format, int rate, int channels)
    : m_file(target)
{
    m_info.format = format;
    m_info.samplerate = rate;
    m_info.channels = channels;
}

WavWriter::~WavWriter()
{
    // Closing may still write the header through the callbacks; m_file is destroyed only after
    // this body, so its descriptor is still there.
    if (m_sf)
        sf_close(m_sf);
}

Failure WavWriter::open()
{
    if (Failure f = m_file.open(); !f.ok())
        return f;
    // One table serves all writers, since the object comes in through self.
    static SF_VIRTUAL_IO io = {&WavWriter::length, &WavWriter::seek, &WavWriter::readBytes,
                               &WavWriter::writeBytes, &WavWriter::tell};
    // The address of this object stays with libsndfile until sf_close(), so the writer must not
    // move meanwhile.
    m_sf = sf_open_virtual(&io, SFM_WRITE, &m_info, this);
    if (!m_sf)
        return failed();
    sf_command(m_sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return {};
}

Failure WavWriter::failed()
{
    if (m_error)
        return m_file.writeFailure(m_error);
    // With no system error kept, the failure is libsndfile's own: EIO stands for it and the detail
    // carries its text.
    Failure f = m_file.writeFailure(EIO);
    f.detail = sf_strerror(m_sf);
    return f;
}

Failure WavWriter::write(const float *data, sf_count_t frames)
{
    if (sf_writef_float(m_sf, data, frames) != frames)
        return failed();
    return {};
}

Failure WavWriter::write(const double *data, sf_count_t frames)
{
    if (sf_writef_double(m_sf, data, frames) != frames)
        return failed();
    return {};
}

Failure WavWriter::commit()
{
    if (Failure f = finish(); !f.ok())
        return f;
    return place();
}

Failure WavWriter::finish()
{
    // Closing writes the header's sizes.
    const int closed = sf_close(m_sf);
    // The handle is gone even when closing failed; cleared, it is not closed again by the
    // destructor.
    m_sf = nullptr;
    // m_error counts as well, so that a write that failed earlier or during the close stops the
    // file from being placed.
    if (closed != 0 || m_error)
        return failed();
    return m_file.flush();
}

sf_count_t WavWriter::length(void *self)
{
    struct stat st;
    return ::fstat(static_cast<WavWriter *>(self)->m_file.fd(), &st) == 0 ? st.st_size : -1;
}

sf_count_t WavWriter::seek(sf_count_t offset, int whence, void *self)
{
    return ::lseek(static_cast<WavWriter *>(self)->m_file.fd(), offset, whence);
}

sf_count_t WavWriter::readBytes(void *data, sf_count_t count, void *self)
{
    const ssize_t n = ::read(static_cast<WavWriter *>(self)->m_file.fd(), data, size_t(count));
    return n < 0 ? 0 : n;
}

sf_count_t WavWriter::writeBytes(const void *data, sf_count_t count, void *self)
{
    auto *writer = static_cast<WavWriter *>(self);
    const Failure f = writer->m_file.write(static_cast<const char *>(data), qsizetype(count));
    if (!f.ok()) {
        // Later writes may fail for other reasons; the first errno is the one that tells the
        // cause.
        if (!writer->m_error)
            writer->m_error = f.error;
        // A count short of the one asked for is how libsndfile learns that the write failed.
        return 0;
    }
    return count;
}

sf_count_t WavWriter::tell(void *self)
{
    return ::lseek(static_cast<WavWriter *>(self)->m_file.fd(), 0, SEEK_CUR);
}

} // namespace Render
