// SPDX-License-Identifier: GPL-3.0-or-later
#include "playrender.h"

#include "audiooutput.h"
#include "musicreader.h"
#include "tempo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace Audio {

namespace {

constexpr int64_t Block = TempoStretcher::Block;
constexpr int64_t ReadyRoom = 4 * Block;
// How long a patient device waits for the reader, in rounds of 100 µs, before it is given
// silence after all.
constexpr int PatientRounds = 100000;
// How many times in a row the render answers AskAgain (a few ms apart) when the music it needs
// is not decoded yet, before it gives silence: the reader, just begun or just told of a repeat's
// change, is most often that close behind, and the device holds plenty meanwhile.
constexpr int MostAsks = 25;

int16_t toInt16(double value)
{
    return int16_t(std::clamp<long>(std::lround(value), -32768, 32767));
}

} // namespace

PlayRender::PlayRender(const StreamFormat &format, int64_t ahead)
    : m_format(format)
    , m_frameBytes(format.bytesPerFrame())
    , m_fadeFrames(std::max(format.rate / 100, 1))
    , m_holdFrames(format.rate / 20)
    , m_window(std::make_shared<MusicWindow>())
    , m_stretcher(format.rate, format.channels)
    , m_rewindFrames(int64_t(RewindMs) * format.rate / 1000)
    , m_in(size_t(format.channels), std::vector<float>(size_t(Block)))
    , m_ready(size_t(format.channels), std::vector<float>(size_t(ReadyRoom)))
    , m_plain(size_t(Block * m_frameBytes))
{
    for (auto &channel : m_in)
        m_inPointers.push_back(channel.data());
    for (auto &channel : m_ready)
        m_readyPointers.push_back(channel.data());
    // The stretcher's start pad behind the frame reached, and a few blocks ahead of it; and the
    // music of what a rewind may take back, at the fastest tempo.
    m_stretcher.restart(MinTempo);
    const int64_t pad = m_stretcher.startPad() + m_stretcher.startDelay();
    const int64_t back = m_rewindFrames * MaxTempo / NormalTempo;
    m_window->allocate(format, std::max<int64_t>(format.rate / 2, 4 * pad + 8 * Block) + back,
                       ahead);
}

void PlayRender::begin(uint64_t play, int64_t start, const std::atomic<int> *tempo,
                       MusicReader *reader, bool patient)
{
    m_request = tempo;
    m_reader = reader;
    m_play = play;
    m_patient = patient;
    m_windowReady = false;
    m_heardMusic = false;
    m_lost = false;
    m_dry = 0;
    m_stalled.store(false);
    m_start = start;
    m_leadIn.reset();
    m_musicAfter = 0;
    m_repeatNew.store(false);
    m_timeline.reset(double(start));
    m_feedline.reset(double(start));
    m_postedAt = INT64_MIN;
    m_repost = false;
    m_asks = 0;
    m_out = 0;
    m_plainAt = start;
    m_hold = 0;
    m_fadeLeft = 0;
    m_mode = Mode::Plain;
    const int first = tempo->load(std::memory_order_relaxed);
    if (first != NormalTempo) {
        // Starts stretched; its pad before the start reads as silence, so the first frame
        // heard is the start's, on time.
        stretchFrom(start, first);
        m_mode = Mode::Stretched;
    }
}

void PlayRender::leadWith(std::shared_ptr<const QByteArray> leadIn, int64_t musicAfter)
{
    m_leadIn = std::move(leadIn);
    m_musicAfter = musicAfter;
    m_timeline.mark(0, double(m_start), 0.0);
    m_feedline.mark(0, double(m_start), 0.0);
}

void PlayRender::mark(double music, double feed, double pace)
{
    m_timeline.mark(m_out, music, pace);
    m_feedline.mark(m_out, feed, pace);
}

void PlayRender::mixLeadIn(char *out, int64_t first, int64_t frames) const
{
    if (!m_leadIn)
        return;
    const int64_t length = m_leadIn->size() / m_frameBytes;
    const int samples = m_format.channels;
    for (int64_t i = 0; i < frames && first + i < length; ++i) {
        char *frame = out + i * m_frameBytes;
        const char *lead = m_leadIn->constData() + (first + i) * m_frameBytes;
        for (int c = 0; c < samples; ++c) {
            if (m_format.kind == SampleKind::Int16) {
                int16_t a, b;
                std::memcpy(&a, frame + c * 2, 2);
                std::memcpy(&b, lead + c * 2, 2);
                const int16_t sum = int16_t(std::clamp(int(a) + int(b), -32768, 32767));
                std::memcpy(frame + c * 2, &sum, 2);
            } else {
                float a, b;
                std::memcpy(&a, frame + c * 4, 4);
                std::memcpy(&b, lead + c * 4, 4);
                const float sum = a + b;
                std::memcpy(frame + c * 4, &sum, 4);
            }
        }
    }
}

void PlayRender::askRepeat(const Repeat &repeat)
{
    std::lock_guard lock(m_repeatLock);
    m_repeatAsked = repeat;
    m_repeatNew.store(true, std::memory_order_release);
}

double PlayRender::musicAt(double feed) const
{
    const double whole = std::floor(feed);
    return double(m_window->musicOf(int64_t(whole))) + (feed - whole);
}

// Every feed frame before this one has been read, and what the stream plays from now on comes
// from it or after it.
int64_t PlayRender::frontier() const
{
    return m_mode == Mode::Plain ? m_plainAt : std::max(m_plainAt, m_feedAt);
}

// The music frame the stream is at, where it waits for the music.
double PlayRender::musicNow() const
{
    if (!m_windowReady)
        return double(m_start);
    switch (m_mode) {
    case Mode::Plain:
    case Mode::ToPlain:
        return double(m_window->musicOf(m_plainAt));
    case Mode::Stretched:
    case Mode::ToStretched:
        break;
    }
    return musicAt(m_stretchedAt);
}

double PlayRender::feedNow() const
{
    if (!m_windowReady)
        return double(m_start);
    switch (m_mode) {
    case Mode::Plain:
    case Mode::ToPlain:
        return double(m_plainAt);
    case Mode::Stretched:
    case Mode::ToStretched:
        break;
    }
    return m_stretchedAt;
}

// The music is late: silence, the position holding, until it has lasted too long.
int64_t PlayRender::waitOrFill(char *out, int64_t frames)
{
    const int64_t limit = m_heardMusic ? m_format.rate / 2 : int64_t(m_format.rate) * 5;
    if (m_dry >= limit) {
        m_lost = true;
        m_stalled.store(true, std::memory_order_release);
        return 0;
    }
    frames = std::min(frames, limit - m_dry);
    std::memset(out, 0, size_t(frames * m_frameBytes));
    mark(musicNow(), feedNow(), 0.0);
    m_dry += frames;
    return frames;
}

void PlayRender::stretchFrom(int64_t frame, int tempo)
{
    m_tempo = tempo;
    m_stretcher.restart(tempo);
    m_feedAt = frame - m_stretcher.startPad();
    m_discard = m_stretcher.startDelay();
    m_stretchedAt = double(frame);
    m_readyFrom = m_readyCount = 0;
}

void PlayRender::steer()
{
    if (!m_windowReady)
        m_windowReady = m_window->ready(m_play);
    if (m_windowReady) {
        if (m_repeatNew.load(std::memory_order_acquire) && m_repeatLock.try_lock()) {
            if (m_window->changeRepeat(m_repeatAsked, frontier())) {
                m_repeatNew.store(false, std::memory_order_relaxed);
                m_posted = m_repeatAsked;
                m_postedAt = frontier();
                m_repost = false;
                m_reader->wake();
            }
            m_repeatLock.unlock();
        }
        if (m_repost && m_window->changeRepeat(m_posted, frontier())) {
            m_postedAt = frontier();
            m_repost = false;
            m_reader->wake();
        }
        m_window->release(frontier() - m_window->history());
    }
    const int wanted = std::clamp(m_request->load(std::memory_order_relaxed), MinTempo, MaxTempo);
    if (m_out < m_musicAfter) {
        // No music heard yet: it starts at the tempo asked, with no crossfade.
        if (wanted == NormalTempo) {
            m_mode = Mode::Plain;
        } else if (m_mode != Mode::Stretched || wanted != m_tempo) {
            stretchFrom(m_start, wanted);
            m_mode = Mode::Stretched;
        }
        return;
    }
    switch (m_mode) {
    case Mode::Plain:
        if (wanted != NormalTempo && m_hold == 0) {
            stretchFrom(m_plainAt, wanted);
            m_mode = Mode::ToStretched;
            m_fadeLeft = m_fadeFrames;
        }
        break;
    case Mode::Stretched:
        if (wanted == NormalTempo) {
            if (m_hold == 0) {
                m_plainAt = std::llround(m_stretchedAt);
                m_mode = Mode::ToPlain;
                m_fadeLeft = m_fadeFrames;
            }
        } else if (wanted != m_tempo) {
            m_stretcher.setTempo(wanted);
            m_tempo = wanted;
        }
        break;
    case Mode::ToStretched:
    case Mode::ToPlain:
        break;
    }
}

int64_t PlayRender::render(char *data, int64_t maxBytes)
{
    const int64_t want = maxBytes / m_frameBytes;
    int64_t done = 0;
    int patience = PatientRounds;
    while (done < want && !m_lost) {
        steer();
        const int64_t n = std::min(want - done, Block);
        char *out = data + done * m_frameBytes;
        int64_t got = Late;
        if (m_out < m_musicAfter) {
            // Before the music: the lead-in alone, the position on the start.
            got = std::min(n, m_musicAfter - m_out);
            std::memset(out, 0, size_t(got * m_frameBytes));
            mixLeadIn(out, m_out, got);
            done += got;
            m_out += got;
            continue;
        }
        // A repeat posted again after a rewind: nothing until it is, the music after the
        // frontier being the old repeat's.
        if (m_windowReady && !m_repost) {
            switch (m_mode) {
            case Mode::Plain:
                got = renderPlain(out, n);
                break;
            case Mode::Stretched:
                got = renderStretched(out, n);
                break;
            case Mode::ToStretched:
            case Mode::ToPlain:
                got = renderCrossfade(out, std::min(n, m_fadeLeft));
                if (got == 0 && m_fadeLeft > 0) {
                    // One of the two sounds ended within the crossfade: the other one goes on.
                    m_mode = m_mode == Mode::ToStretched ? Mode::Stretched : Mode::Plain;
                    m_fadeLeft = 0;
                    continue;
                }
                break;
            }
        }
        if (got == Late) {
            if (m_patient && patience-- > 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            if (m_asks < MostAsks) {
                ++m_asks;
                m_reader->wake();
                return done > 0 ? done * m_frameBytes : AskAgain;
            }
            got = waitOrFill(out, n);
            if (got == 0)
                break;
            mixLeadIn(out, m_out, got);
            done += got;
            m_out += got;
            // Silence a block at a time: the device asks again once it has played it, so that
            // no more is given than the wait lasts.
            if (!m_patient)
                break;
            continue;
        }
        if (got <= 0)
            break;
        m_heardMusic = true;
        m_dry = 0;
        m_asks = 0;
        mixLeadIn(out, m_out, got);
        done += got;
        m_out += got;
        m_hold = std::max<int64_t>(m_hold - got, 0);
    }
    return done * m_frameBytes;
}

bool PlayRender::rewind(int64_t out)
{
    if (out == m_out)
        return true;
    // Not while the music is late: what was given then was silence, and the music still is.
    if (out > m_out || out < m_out - m_rewindFrames || m_lost || !m_windowReady || m_dry > 0)
        return false;
    m_timeline.truncate(out);
    m_feedline.truncate(out);
    const double feed = out < m_musicAfter ? double(m_start) : m_feedline.musicAt(out);
    m_out = out;
    m_fadeLeft = 0;
    m_hold = 0;
    m_plainAt = std::llround(feed);
    m_mode = Mode::Plain;
    // Within the lead-in, steer() starts the music at the tempo asked; else it starts here,
    // straight in the sound it goes on in (the output crossfades the seam).
    const int wanted = std::clamp(m_request->load(std::memory_order_relaxed), MinTempo, MaxTempo);
    if (out >= m_musicAfter && wanted != NormalTempo) {
        stretchFrom(m_plainAt, wanted);
        m_mode = Mode::Stretched;
    }
    // A repeat change posted from further on was the old sound's: posted again from here.
    if (m_postedAt > frontier())
        m_repost = true;
    return true;
}

int64_t PlayRender::renderPlain(char *out, int64_t frames)
{
    const bool ended = m_window->ended();
    const int64_t decoded = m_window->decoded();
    // A wrap starts a run of its own, so that the position jumps on its frame.
    frames =
        std::min({frames, decoded - m_plainAt, m_window->nextJumpAfter(m_plainAt) - m_plainAt});
    if (frames <= 0)
        return ended ? 0 : Late;
    mark(double(m_window->musicOf(m_plainAt)), double(m_plainAt), 1.0);
    m_window->copyNative(m_plainAt, frames, out);
    m_plainAt += frames;
    return frames;
}

// Stretched frames from the one ready to the music's end, once that end is known.
int64_t PlayRender::stretchedLeft() const
{
    if (!m_window->ended() || m_feedAt < m_window->decoded())
        return INT64_MAX;
    return std::max<int64_t>(
        int64_t(std::ceil((double(m_window->decoded()) - m_stretchedAt) / pace() - 1e-9)), 0);
}

bool PlayRender::pullStretched(int64_t frames)
{
    while (m_readyCount < frames) {
        const int64_t available = m_stretcher.available();
        if (available > 0) {
            if (m_readyFrom + m_readyCount == ReadyRoom) {
                for (auto &channel : m_ready)
                    std::memmove(channel.data(), channel.data() + m_readyFrom,
                                 size_t(m_readyCount) * sizeof(float));
                m_readyFrom = 0;
            }
            const int64_t at = m_readyFrom + m_readyCount;
            int64_t take = std::min(available, ReadyRoom - at);
            if (m_discard > 0)
                take = std::min(take, m_discard);
            for (size_t c = 0; c < m_ready.size(); ++c)
                m_readyPointers[c] = m_ready[c].data() + at;
            const int64_t got = m_stretcher.retrieve(m_readyPointers.data(), take);
            if (m_discard > 0)
                m_discard -= got; // the start delay: overwritten by what follows
            else
                m_readyCount += got;
            continue;
        }
        if (stretchedLeft() <= m_readyCount)
            return true;
        int64_t need = m_stretcher.wanted();
        if (need <= 0)
            need = Block / 4;
        // Past the music's end it reads silence; before it, only what was decoded.
        if (!m_window->ended() && m_window->decoded() < m_feedAt + need)
            return false;
        m_window->copyFloat(m_feedAt, need, m_inPointers.data(), 0);
        m_stretcher.process(m_inPointers.data(), need);
        m_feedAt += need;
    }
    return true;
}

int64_t PlayRender::renderStretched(char *out, int64_t frames)
{
    if (!pullStretched(frames) && m_readyCount == 0)
        return Late;
    frames = std::min({frames, m_readyCount, stretchedLeft()});
    if (frames <= 0)
        return 0;
    mark(musicAt(m_stretchedAt), m_stretchedAt, pace());
    writeStretched(out, frames, false);
    return frames;
}

int64_t PlayRender::renderCrossfade(char *out, int64_t frames)
{
    const bool ended = m_window->ended();
    const int64_t plain = m_window->decoded() - m_plainAt;
    if (plain <= 0 && !ended)
        return Late;
    if (!pullStretched(frames) && m_readyCount == 0)
        return Late;
    frames = std::min({frames, plain, m_readyCount, stretchedLeft()});
    if (frames <= 0)
        return 0;
    // The position follows the sound the crossfade goes to.
    if (m_mode == Mode::ToStretched)
        mark(musicAt(m_stretchedAt), m_stretchedAt, pace());
    else
        mark(double(m_window->musicOf(m_plainAt)), double(m_plainAt), 1.0);
    m_window->copyNative(m_plainAt, frames, m_plain.data());
    writeStretched(out, frames, true);
    m_plainAt += frames;
    m_fadeLeft -= frames;
    if (m_fadeLeft == 0) {
        m_mode = m_mode == Mode::ToStretched ? Mode::Stretched : Mode::Plain;
        m_hold = m_holdFrames;
    }
    return frames;
}

void PlayRender::writeStretched(char *out, int64_t frames, bool mixPlain)
{
    const int channels = m_format.channels;
    const bool int16 = m_format.kind == SampleKind::Int16;
    const int64_t faded = m_fadeFrames - m_fadeLeft;
    for (int64_t i = 0; i < frames; ++i) {
        double weight = 1.0; // of the stretched sound
        if (mixPlain) {
            weight = (double(faded + i) + 0.5) / double(m_fadeFrames);
            if (m_mode == Mode::ToPlain)
                weight = 1.0 - weight;
        }
        char *frame = out + i * m_frameBytes;
        const char *plain = m_plain.data() + i * m_frameBytes;
        for (int c = 0; c < channels; ++c) {
            const double stretched = m_ready[size_t(c)][size_t(m_readyFrom + i)];
            if (int16) {
                int16_t p = 0;
                if (mixPlain)
                    std::memcpy(&p, plain + c * 2, 2);
                const int16_t s =
                    toInt16(double(p) * (1.0 - weight) + stretched * 32768.0 * weight);
                std::memcpy(frame + c * 2, &s, 2);
            } else {
                float p = 0;
                if (mixPlain)
                    std::memcpy(&p, plain + c * 4, 4);
                const float s = float(double(p) * (1.0 - weight) + stretched * weight);
                std::memcpy(frame + c * 4, &s, 4);
            }
        }
    }
    m_readyFrom += frames;
    m_readyCount -= frames;
    m_stretchedAt += double(frames) * pace();
}

} // namespace Audio
