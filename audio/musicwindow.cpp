// SPDX-License-Identifier: GPL-3.0-or-later
#include "musicwindow.h"

#include "wavdecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Audio {

void MusicWindow::allocate(const StreamFormat &format, int64_t frames)
{
    m_format = format;
    m_frameBytes = format.bytesPerFrame();
    m_capacity = frames;
    m_crossfade = std::max(format.rate / 100, 1);
    m_ring.assign(size_t(frames * m_frameBytes), 0);
    m_tail.assign(size_t(m_crossfade * m_frameBytes), 0);
}

void MusicWindow::begin(WavDecoder *decoder, int64_t start, const FadeOut &fade, double gain)
{
    m_decoder = decoder;
    m_fade = fade;
    m_gain = gain;
    m_repeat = {};
    m_start = start;
    m_decoded = start;
    m_musicNext = start;
    m_tailLeft = 0;
    m_ended = false;
    m_jumps[0] = {start, start};
    m_jumpCount = 1;
}

void MusicWindow::setRepeat(const Repeat &repeat)
{
    m_repeat = repeat;
}

char *MusicWindow::frameAt(int64_t feed)
{
    return m_ring.data() + (feed % m_capacity) * m_frameBytes;
}

const char *MusicWindow::frameAt(int64_t feed) const
{
    return m_ring.data() + (feed % m_capacity) * m_frameBytes;
}

// Decodes up to `frames` music frames from the decoder's point, with the gain stage applied.
int64_t MusicWindow::decodeInto(char *data, int64_t frames)
{
    const int64_t got = m_decoder->read(data, frames);
    if (got > 0)
        m_fade.apply(m_format, m_musicNext, data, got, m_gain);
    m_musicNext += std::max<int64_t>(got, 0);
    return got;
}

// At the range's end: keeps its continuation to fade out, and goes back to its start.
void MusicWindow::wrap()
{
    const int64_t got = decodeInto(m_tail.data(), m_crossfade);
    std::memset(m_tail.data() + std::max<int64_t>(got, 0) * m_frameBytes, 0,
                size_t((m_crossfade - std::max<int64_t>(got, 0)) * m_frameBytes));
    if (!m_decoder->seek(m_repeat.from)) {
        m_ended = true;
        return;
    }
    m_musicNext = m_repeat.from;
    m_tailLeft = m_crossfade;
    if (m_repeat.times > 0)
        --m_repeat.times;
    m_jumps[m_jumpCount % Jumps] = {m_decoded, m_repeat.from};
    ++m_jumpCount;
}

void MusicWindow::fillTo(int64_t until)
{
    while (!m_ended && m_decoded < until) {
        if (m_repeat.active() && m_musicNext == m_repeat.to) {
            wrap();
            continue;
        }
        // Straight into the ring, up to its end at most, and up to a repeat's end.
        const int64_t at = m_decoded % m_capacity;
        int64_t room = std::min(m_capacity - at, until - m_decoded);
        if (m_repeat.active() && m_musicNext < m_repeat.to)
            room = std::min(room, m_repeat.to - m_musicNext);
        char *data = m_ring.data() + at * m_frameBytes;
        const int64_t got = decodeInto(data, room);
        if (got <= 0) {
            m_ended = true;
            break;
        }
        // Just after a wrap: the range's start fades in over its end's continuation.
        for (int64_t i = 0; i < got && m_tailLeft > 0; ++i, --m_tailLeft) {
            const double in = double(m_crossfade - m_tailLeft + 1) / double(m_crossfade + 1);
            const char *tail = m_tail.data() + (m_crossfade - m_tailLeft) * m_frameBytes;
            char *frame = data + i * m_frameBytes;
            for (int c = 0; c < m_format.channels; ++c) {
                if (m_format.kind == SampleKind::Int16) {
                    int16_t a, b;
                    std::memcpy(&a, frame + c * 2, 2);
                    std::memcpy(&b, tail + c * 2, 2);
                    const int16_t s = int16_t(std::lround(a * in + b * (1.0 - in)));
                    std::memcpy(frame + c * 2, &s, 2);
                } else {
                    float a, b;
                    std::memcpy(&a, frame + c * 4, 4);
                    std::memcpy(&b, tail + c * 4, 4);
                    const float s = float(a * in + b * (1.0 - in));
                    std::memcpy(frame + c * 4, &s, 4);
                }
            }
        }
        m_decoded += got;
    }
}

int64_t MusicWindow::musicOf(int64_t feed) const
{
    for (int64_t i = m_jumpCount - 1; i >= 0 && i > m_jumpCount - Jumps; --i) {
        const Jump &jump = m_jumps[i % Jumps];
        if (jump.feed <= feed)
            return jump.music + (feed - jump.feed);
    }
    const Jump &oldest = m_jumps[std::max<int64_t>(m_jumpCount - Jumps, 0) % Jumps];
    return oldest.music + (feed - oldest.feed);
}

int64_t MusicWindow::nextJumpAfter(int64_t feed) const
{
    int64_t next = INT64_MAX;
    for (int64_t i = m_jumpCount - 1; i >= 0 && i > m_jumpCount - Jumps; --i) {
        const Jump &jump = m_jumps[i % Jumps];
        if (jump.feed <= feed)
            break;
        next = jump.feed;
    }
    return next;
}

void MusicWindow::copyNative(int64_t from, int64_t count, char *out) const
{
    for (int64_t done = 0; done < count;) {
        const int64_t frame = from + done;
        const int64_t run = std::min(count - done, m_capacity - frame % m_capacity);
        std::memcpy(out + done * m_frameBytes, frameAt(frame), size_t(run * m_frameBytes));
        done += run;
    }
}

void MusicWindow::copyFloat(int64_t from, int64_t count, float *const *out, int64_t at) const
{
    const int channels = m_format.channels;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t frame = from + i;
        if (frame < m_start || frame >= m_decoded) {
            for (int c = 0; c < channels; ++c)
                out[c][at + i] = 0.0f;
            continue;
        }
        const char *data = frameAt(frame);
        for (int c = 0; c < channels; ++c) {
            float s;
            if (m_format.kind == SampleKind::Int16) {
                int16_t v;
                std::memcpy(&v, data + c * 2, 2);
                s = float(v) / 32768.0f;
            } else {
                std::memcpy(&s, data + c * 4, 4);
            }
            out[c][at + i] = s;
        }
    }
}

} // namespace Audio
