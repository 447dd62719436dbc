// SPDX-License-Identifier: GPL-3.0-or-later
#include "musicwindow.h"

#include "wavdecoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace Audio {

namespace {

// What the reader decodes at once: a few tens of kilobytes, one read of the file each, and it
// waits for this much room before it decodes again.
constexpr int64_t Chunk = 16384;
constexpr int64_t MinChunk = 8192;

} // namespace

void MusicWindow::allocate(const StreamFormat &format, int64_t history, int64_t ahead)
{
    m_format = format;
    m_frameBytes = format.bytesPerFrame();
    m_history = history;
    m_capacity = history + ahead;
    m_crossfade = std::max(format.rate / 100, 1);
    // Not zeroed: only frames decoded into it are ever read.
    m_ring.reset(new char[size_t(m_capacity) * size_t(m_frameBytes)]);
    m_tail.assign(size_t(m_crossfade * m_frameBytes), 0);
}

char *MusicWindow::frameAt(int64_t feed)
{
    return m_ring.get() + (feed % m_capacity) * m_frameBytes;
}

const char *MusicWindow::frameAt(int64_t feed) const
{
    return m_ring.get() + (feed % m_capacity) * m_frameBytes;
}

// The reader's side.

void MusicWindow::begin(WavDecoder *decoder, uint64_t play, int64_t start, const FadeOut &fade,
                        double gain, const Repeat &repeat)
{
    m_decoder = decoder;
    m_fade = fade;
    m_gain = gain;
    m_repeat = repeat;
    m_start = start;
    m_written = start;
    m_musicNext = start;
    m_tailLeft = 0;
    m_over = false;
    m_jumps[0].feed.store(start, std::memory_order_relaxed);
    m_jumps[0].music.store(start, std::memory_order_relaxed);
    m_jumpCount.store(1, std::memory_order_relaxed);
    m_decoded.store(start, std::memory_order_relaxed);
    m_ended.store(false, std::memory_order_relaxed);
    m_released.store(start - m_history, std::memory_order_relaxed);
    // A change the last play's render posted and nobody took.
    m_taken.store(m_asked.load(std::memory_order_acquire), std::memory_order_relaxed);
    {
        std::lock_guard lock(m_endLock);
        m_end = MusicEnd::None;
        m_why.clear();
        m_systemError = 0;
    }
    m_play.store(play, std::memory_order_release);
    m_decoder->clearReadError();
    if (!m_decoder->seek(start))
        finish();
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

void MusicWindow::finish()
{
    {
        std::lock_guard lock(m_endLock);
        m_systemError = m_decoder->systemError();
        m_end = m_systemError != 0 ? MusicEnd::Failed : MusicEnd::Whole;
        m_why = m_decoder->readError();
    }
    m_over = true;
    m_ended.store(true, std::memory_order_release);
}

// A new jump must not push out the one the render's oldest frame needs.
bool MusicWindow::roomForJump() const
{
    const int64_t count = m_jumpCount.load(std::memory_order_relaxed);
    return count < Jumps
        || m_jumps[(count - Jumps + 1) % Jumps].feed.load(std::memory_order_relaxed)
        <= m_released.load(std::memory_order_acquire);
}

// At the range's end: keeps its continuation to fade out, and goes back to its start.
void MusicWindow::wrap()
{
    const int64_t got = std::max<int64_t>(decodeInto(m_tail.data(), m_crossfade), 0);
    std::memset(m_tail.data() + got * m_frameBytes, 0, size_t((m_crossfade - got) * m_frameBytes));
    if (!m_decoder->seek(m_repeat.from)) {
        finish();
        return;
    }
    m_musicNext = m_repeat.from;
    m_tailLeft = m_crossfade;
    if (m_repeat.times > 0)
        --m_repeat.times;
    const int64_t count = m_jumpCount.load(std::memory_order_relaxed);
    m_jumps[count % Jumps].feed.store(m_written, std::memory_order_relaxed);
    m_jumps[count % Jumps].music.store(m_repeat.from, std::memory_order_relaxed);
    m_jumpCount.store(count + 1, std::memory_order_release);
}

// The render's change: what was decoded from its frame on goes, and is decoded again.
void MusicWindow::takeRepeatChange()
{
    const uint64_t asked = m_asked.load(std::memory_order_acquire);
    if (asked == m_taken.load(std::memory_order_relaxed))
        return;
    const int64_t from = m_askedFrom;
    int64_t music = m_musicNext;
    if (from < m_written) {
        // The music goes on from there as it was (the render chose a frame past any crossfade).
        music = from > m_start ? musicOf(from - 1) + 1 : m_start;
        int64_t count = m_jumpCount.load(std::memory_order_relaxed);
        const int64_t oldest = std::max<int64_t>(1, count - Jumps + 1);
        while (count > oldest
               && m_jumps[(count - 1) % Jumps].feed.load(std::memory_order_relaxed) >= from)
            --count;
        m_jumpCount.store(count, std::memory_order_release);
        m_written = from;
        m_decoded.store(from, std::memory_order_release);
        m_tailLeft = 0;
        m_over = false;
        m_ended.store(false, std::memory_order_release);
        std::lock_guard lock(m_endLock);
        m_end = MusicEnd::None;
        m_why.clear();
        m_systemError = 0;
    }
    m_repeat = m_askedRepeat;
    m_taken.store(asked, std::memory_order_release);
    if (music != m_musicNext) {
        m_musicNext = music;
        if (!m_decoder->seek(music))
            finish();
    }
}

bool MusicWindow::step()
{
    takeRepeatChange();
    if (m_over)
        return false;
    if (m_repeat.active() && m_musicNext == m_repeat.to) {
        if (!roomForJump())
            return false;
        wrap();
        return true;
    }
    // Straight into the ring, up to its end at most, and up to a repeat's end.
    const int64_t space = m_released.load(std::memory_order_acquire) + m_capacity - m_written;
    const int64_t at = m_written % m_capacity;
    int64_t room = std::min({space, Chunk, m_capacity - at});
    if (m_repeat.active() && m_musicNext < m_repeat.to)
        room = std::min(room, m_repeat.to - m_musicNext);
    // Full: waits for room for a whole chunk rather than reading the file in crumbs.
    if (room <= 0 || (room == space && space < MinChunk))
        return false;
    char *data = m_ring.get() + at * m_frameBytes;
    const int64_t got = decodeInto(data, room);
    if (got <= 0) {
        finish();
        return false;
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
    m_written += got;
    m_decoded.store(m_written, std::memory_order_release);
    return true;
}

// The render's side.

bool MusicWindow::ready(uint64_t play) const
{
    return m_play.load(std::memory_order_acquire) == play;
}

bool MusicWindow::pending() const
{
    return m_asked.load(std::memory_order_relaxed) != m_taken.load(std::memory_order_acquire);
}

int64_t MusicWindow::decoded() const
{
    if (pending())
        return m_askedFrom;
    return m_decoded.load(std::memory_order_acquire);
}

bool MusicWindow::ended() const
{
    return !pending() && m_ended.load(std::memory_order_acquire);
}

void MusicWindow::release(int64_t feed)
{
    if (feed > m_released.load(std::memory_order_relaxed))
        m_released.store(feed, std::memory_order_release);
}

bool MusicWindow::changeRepeat(const Repeat &repeat, int64_t frontier)
{
    if (pending())
        return false;
    const int64_t decoded = m_decoded.load(std::memory_order_acquire);
    // Never from inside the crossfade of a wrap already heard: from its end.
    int64_t from = frontier;
    const int64_t count = m_jumpCount.load(std::memory_order_acquire);
    for (int64_t i = count - 1; i > 0 && i > count - Jumps; --i) {
        const int64_t feed = m_jumps[i % Jumps].feed.load(std::memory_order_relaxed);
        if (feed < frontier) {
            from = std::max(from, feed + m_crossfade);
            break;
        }
    }
    // What was decoded stays as far as the new repeat would decode the same: up to the next
    // wrap of the old one, or to where the new one wraps.
    int64_t differs = std::min(decoded, nextJumpAfter(from - 1));
    if (repeat.active()) {
        const int64_t music = musicOf(from);
        if (music <= repeat.to)
            differs = std::min(differs, from + (repeat.to - music));
    }
    m_askedFrom = differs;
    m_askedRepeat = repeat;
    m_asked.store(m_asked.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    return true;
}

int64_t MusicWindow::musicOf(int64_t feed) const
{
    const int64_t count = m_jumpCount.load(std::memory_order_acquire);
    for (int64_t i = count - 1; i >= 0 && i > count - Jumps; --i) {
        const Jump &jump = m_jumps[i % Jumps];
        const int64_t from = jump.feed.load(std::memory_order_relaxed);
        if (from <= feed)
            return jump.music.load(std::memory_order_relaxed) + (feed - from);
    }
    const Jump &oldest = m_jumps[std::max<int64_t>(count - Jumps + 1, 0) % Jumps];
    return oldest.music.load(std::memory_order_relaxed)
        + (feed - oldest.feed.load(std::memory_order_relaxed));
}

int64_t MusicWindow::nextJumpAfter(int64_t feed) const
{
    int64_t next = INT64_MAX;
    const int64_t count = m_jumpCount.load(std::memory_order_acquire);
    for (int64_t i = count - 1; i >= 0 && i > count - Jumps; --i) {
        const int64_t from = m_jumps[i % Jumps].feed.load(std::memory_order_relaxed);
        if (from <= feed)
            break;
        next = from;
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
    const int64_t decoded = this->decoded();
    for (int64_t i = 0; i < count; ++i) {
        const int64_t frame = from + i;
        if (frame < m_start || frame >= decoded) {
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

MusicEnd MusicWindow::end(QString *why, int *systemError) const
{
    std::lock_guard lock(m_endLock);
    if (why)
        *why = m_why;
    if (systemError)
        *systemError = m_systemError;
    return m_end;
}

} // namespace Audio
