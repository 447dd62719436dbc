// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "streamformat.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace Audio {

// Why a file could not be opened, for the user: what the sentence after the file's name says.
struct OpenFailure
{
    QString cause;
};

// Reads a WAV file (RIFF WAVE, WAVE_FORMAT_EXTENSIBLE or RF64) through libsndfile, a block at a
// time: memory stays the same whatever the file's size. Works on the file it opened, through its
// own descriptor, so a file that is renamed or deleted during a play goes on playing, and one
// that is cut short simply ends where its data ends.
class WavDecoder
{
public:
    WavDecoder();
    ~WavDecoder();
    WavDecoder(const WavDecoder &) = delete;
    WavDecoder &operator=(const WavDecoder &) = delete;

    // Opens path; throws OpenFailure when it cannot be played. Closes what was open first.
    void open(const QByteArray &path);
    void close();
    bool isOpen() const;

    int64_t frames() const { return m_frames; }
    StreamFormat format() const { return m_format; }
    // The length in whole milliseconds: frames × 1000 / rate.
    int lengthMs() const;

    // Decodes up to maxFrames frames at the reading point into data (interleaved, format().kind)
    // and returns how many it gave: fewer at the end of the data, 0 after it or when reading
    // failed (readError() then tells why, systemError() the errno when the system refused the
    // read: an input/output error, a network share gone...).
    int64_t read(char *data, int64_t maxFrames);
    // Moves the reading point to a frame (0..frames()); false when that failed (readError()).
    bool seek(int64_t frame);
    QString readError() const { return m_readError; }
    int systemError() const { return m_systemError; }
    // Forgets the last error, before a new play.
    void clearReadError()
    {
        m_readError.clear();
        m_systemError = 0;
    }

private:
    struct Handle;
    bool reopen();

    std::unique_ptr<Handle> m_handle;
    int m_fd = -1;
    int64_t m_frames = 0;
    int64_t m_next = 0;
    StreamFormat m_format;
    bool m_canSeek = true;
    QString m_readError;
    int m_systemError = 0;
};

} // namespace Audio
