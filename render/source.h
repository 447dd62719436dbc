// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failure.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <sndfile.h>

namespace Render {

// An audio file that libsndfile reads, opened for reading only. It can be read through more
// than once: each pass reopens the decoder from the start, which every format allows (some
// cannot seek at all).
class Source
{
public:
    Source() = default;
    ~Source();
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    // Refuses what is not a regular file without waiting on it (a fifo with no writer).
    Failure open(const QByteArray &path);
    // Back to the first frame.
    Failure rewind();
    // Up to frames frames into data (interleaved); 0 at the end or on a read error.
    sf_count_t read(float *data, sf_count_t frames);
    sf_count_t read(double *data, sf_count_t frames);

    const SF_INFO &info() const { return m_info; }
    QByteArray path() const { return m_path; }

    // Decodes the whole file: an MP3's header gives only an estimate of its length, and a file
    // cut short holds less than its header says. Also finds the largest sample magnitude.
    // progress(fraction) is called now and then; cancel is looked at between blocks.
    struct Measure
    {
        sf_count_t frames = 0;
        double peak = 0;
    };
    Failure measure(Measure &result, const std::atomic<bool> &cancel,
                    const std::function<void(double)> &progress);

private:
    Failure openDecoder();

    QByteArray m_path;
    int m_fd = -1;
    SNDFILE *m_file = nullptr;
    SF_INFO m_info{};
};

// The format of a WAV file made from source: its own sample format where libsndfile writes that
// in WAV for the source's rate and channels, else 16-bit PCM.
int wavFormatFor(const SF_INFO &source);

// Whether a WAV file of that format holds integers (which a sample past full scale would wrap).
bool isIntegerFormat(int format);

} // namespace Render
