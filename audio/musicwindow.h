// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fadeout.h"
#include "streamformat.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Audio {

class WavDecoder;

// A range of the music played again: [from, to) in music frames, `times` more times after the
// pass under way (−1: until cleared).
struct Repeat
{
    int64_t from = 0;
    int64_t to = 0;
    int times = 0;

    bool active() const { return to > from && times != 0; }
    bool operator==(const Repeat &) const = default;
};

// How the music of a play ended, on the reader's side.
enum class MusicEnd {
    None, // not yet
    Whole, // the end of the file's data (also of a file cut short: why() then says so)
    Failed, // the system refused a read (an input/output error, a network share gone)
};

// The music of a play in the order it is heard, decoded ahead by the reader's thread (MusicReader)
// with the play's gain stage (gain and fade) applied, and read by the render on the audio thread
// by its place in that order: the "feed" frame. Without a repeat, feed frame n is music frame n.
// At a repeat's wrap the feed goes on with the range's first frame exactly where its end was,
// the end's continuation crossfaded out over 10 ms.
//
// One thread writes (the reader's side), one reads (the render's side); neither ever waits for
// the other: the frames decoded, the wraps and the end are published through atomics, and the
// render says which frames it will not read again (release) so that the reader may reuse them.
// The reader stays at most ahead() frames ahead of what the render reads, and the frames just
// read stay history() frames, so that the stretcher can be started on the music that led up to
// a frame and the plain and stretched sounds can be crossfaded. Memory is set at allocate().
//
// A repeat asked during a play changes what was decoded ahead: the render posts the feed frame
// from which the new repeat makes a difference (changeRepeat), reads nothing from there until the
// reader has taken it, and the reader decodes again from that frame.
class MusicWindow
{
public:
    // Room for `history` frames behind the render and `ahead` before it. The memory is reserved,
    // not touched: pages are only used as the music is decoded into them.
    void allocate(const StreamFormat &format, int64_t history, int64_t ahead);
    int64_t history() const { return m_history; }
    int64_t ahead() const { return m_capacity - m_history; }
    int rate() const { return m_format.rate; }
    size_t bytes() const { return size_t(m_capacity) * size_t(m_frameBytes); }

    // The reader's side (one thread).

    // Play number `play`, from music frame `start`, through its gain stage (the fade's and
    // `gain`, a factor: 1 leaves the samples as they are), with a repeat. The window is that
    // play's (ready()) once this has begun; the decoder is moved to the start here.
    void begin(WavDecoder *decoder, uint64_t play, int64_t start, const FadeOut &fade, double gain,
               const Repeat &repeat);
    // Takes a repeat change the render posted, then decodes one chunk ahead if there is room.
    // False when there was nothing to do: full, or at the end of the music.
    bool step();

    // The render's side (one thread).

    // The window holds play number `play`: what follows may be called.
    bool ready(uint64_t play) const;
    // One past the last feed frame the render may read; the end of the play's music once
    // ended().
    int64_t decoded() const;
    bool ended() const;
    // Feed frames before `feed` will not be read again.
    void release(int64_t feed);
    // A new repeat from the render's frontier on (every feed frame before it has been read).
    // False when the last change is still being taken: ask again later.
    bool changeRepeat(const Repeat &repeat, int64_t frontier);
    // A repeat change is posted and the reader has not taken it yet.
    bool changing() const { return pending(); }
    // The music frame that a feed frame is, and the next feed frame where that jumps (a wrap),
    // or INT64_MAX.
    int64_t musicOf(int64_t feed) const;
    int64_t nextJumpAfter(int64_t feed) const;
    // count feed frames from `from`, all decoded and not released, in the stream's format (bit
    // for bit the decoder's where the gain stage leaves them alone).
    void copyNative(int64_t from, int64_t count, char *out) const;
    // count feed frames from `from` as floats, one array per channel, written from index `at`:
    // frames before the play's start and after the music's end read as silence.
    void copyFloat(int64_t from, int64_t count, float *const *out, int64_t at) const;

    // For the player, from any thread: how the music ended, with the decoder's words and the
    // system's errno when it failed.
    MusicEnd end(QString *why = nullptr, int *systemError = nullptr) const;

private:
    char *frameAt(int64_t feed);
    const char *frameAt(int64_t feed) const;
    int64_t decodeInto(char *data, int64_t frames);
    bool roomForJump() const;
    void wrap();
    void finish();
    void takeRepeatChange();
    bool pending() const;

    StreamFormat m_format;
    int m_frameBytes = 0;
    int64_t m_capacity = 0;
    int64_t m_history = 0;
    int64_t m_crossfade = 0;
    std::unique_ptr<char[]> m_ring;
    std::vector<char> m_tail; // the range's continuation after its end, faded out at a wrap

    // The reader's own.
    WavDecoder *m_decoder = nullptr;
    FadeOut m_fade;
    double m_gain = 1.0;
    Repeat m_repeat;
    int64_t m_written = 0; // feed frames decoded (m_decoded, less any change being taken)
    int64_t m_musicNext = 0; // the decoder's next music frame
    int64_t m_tailLeft = 0; // frames of m_tail still to mix in
    bool m_over = false;

    // Set at begin(), before the play number is published.
    int64_t m_start = 0;

    std::atomic<uint64_t> m_play{0};
    std::atomic<int64_t> m_decoded{0};
    std::atomic<bool> m_ended{false};
    std::atomic<int64_t> m_released{0};

    // A repeat change, from the render to the reader: written before m_asked, taken once
    // m_taken has caught up with it.
    std::atomic<uint64_t> m_asked{0};
    std::atomic<uint64_t> m_taken{0};
    int64_t m_askedFrom = 0;
    Repeat m_askedRepeat;

    mutable std::mutex m_endLock; // the player's and the reader's, never the render's
    MusicEnd m_end = MusicEnd::None;
    QString m_why;
    int m_systemError = 0;

    // Where the feed jumps in the music: feed frame → music frame, newest last.
    static constexpr int Jumps = 256;
    struct Jump
    {
        std::atomic<int64_t> feed{0};
        std::atomic<int64_t> music{0};
    };
    Jump m_jumps[Jumps];
    std::atomic<int64_t> m_jumpCount{0};
};

} // namespace Audio
