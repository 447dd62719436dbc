// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failure.h"
#include "newfile.h"

#include <QByteArray>

#include <sndfile.h>

namespace Render {

// A WAV file written through libsndfile into a NewFile, so that it appears complete or not at
// all. Every system error of a write is kept, so that a full disk is told apart from the rest.
class WavWriter
{
public:
    WavWriter(const QByteArray &target, int format, int rate, int channels);
    ~WavWriter();
    WavWriter(const WavWriter &) = delete;
    WavWriter &operator=(const WavWriter &) = delete;

    Failure open();
    // Writes frames (interleaved); a sample of an integer format past full scale is held at
    // full scale rather than wrapped around (the caller scales so that none is).
    Failure write(const float *data, sf_count_t frames);
    Failure write(const double *data, sf_count_t frames);
    // Completes the header, flushes and gives the file its name.
    Failure commit();
    // commit() in two steps: the whole file on the disk, then under its name.
    Failure finish();
    Failure place() { return m_file.place(); }

private:
    Failure failed();

    static sf_count_t length(void *self);
    static sf_count_t seek(sf_count_t offset, int whence, void *self);
    static sf_count_t readBytes(void *data, sf_count_t count, void *self);
    static sf_count_t writeBytes(const void *data, sf_count_t count, void *self);
    static sf_count_t tell(void *self);

    NewFile m_file;
    SF_INFO m_info{};
    SNDFILE *m_sf = nullptr;
    int m_error = 0; // the first system error of a write
};

} // namespace Render
