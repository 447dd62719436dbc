// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fadeout.h"
#include "streamformat.h"

#include <cstdint>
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

// The music of a play in the order it is heard, decoded once with the play's gain stage
// (gain and fade) applied, and read from by its place in that order: the "feed" frame. Without
// a repeat, feed frame n is music frame n. At a repeat's wrap the feed goes on with the range's
// first frame exactly where its end was, the end's continuation crossfaded out over 10 ms.
//
// The frames just read stay a moment, so that the stretcher can be started on the music that
// led up to a frame and the plain and stretched sounds can be crossfaded. Memory is set at
// allocate(), never in the audio thread.
class MusicWindow
{
public:
    // Room for `frames` frames of this format.
    void allocate(const StreamFormat &format, int64_t frames);
    // A play that begins on music frame `start`, where the decoder's reading point is; its gain
    // stage is the fade's and `gain` (a factor: 1 leaves the samples as they are).
    void begin(WavDecoder *decoder, int64_t start, const FadeOut &fade, double gain);
    // From now on (the music not decoded yet), repeat this; an inactive one stops repeating.
    void setRepeat(const Repeat &repeat);
    const Repeat &repeat() const { return m_repeat; }

    // Decodes on until feed frame `until` (excluded) is in, or the music ended. Frames older
    // than until − capacity() are let go.
    void fillTo(int64_t until);
    // One past the last feed frame decoded so far; the end of the play's music once ended().
    int64_t decoded() const { return m_decoded; }
    bool ended() const { return m_ended; }
    int64_t capacity() const { return m_capacity; }
    // The music frame that a feed frame is, and the next feed frame where that jumps (a wrap),
    // or INT64_MAX.
    int64_t musicOf(int64_t feed) const;
    int64_t nextJumpAfter(int64_t feed) const;

    // count feed frames from `from`, all decoded and still held, in the stream's format (bit
    // for bit the decoder's where the gain stage leaves them alone).
    void copyNative(int64_t from, int64_t count, char *out) const;
    // count feed frames from `from` as floats, one array per channel, written from index `at`:
    // frames before the play's start and after the music's end read as silence.
    void copyFloat(int64_t from, int64_t count, float *const *out, int64_t at) const;

private:
    char *frameAt(int64_t feed);
    const char *frameAt(int64_t feed) const;
    int64_t decodeInto(char *data, int64_t frames);
    void wrap();

    StreamFormat m_format;
    int m_frameBytes = 0;
    int64_t m_capacity = 0;
    int64_t m_crossfade = 0;
    std::vector<char> m_ring;
    std::vector<char> m_tail; // the range's continuation after its end, faded out at a wrap
    WavDecoder *m_decoder = nullptr;
    FadeOut m_fade;
    double m_gain = 1.0;
    Repeat m_repeat;
    int64_t m_start = 0;
    int64_t m_decoded = 0; // feed
    int64_t m_musicNext = 0; // the decoder's next music frame
    int64_t m_tailLeft = 0; // frames of m_tail still to mix in
    bool m_ended = false;

    // Where the feed jumps in the music: feed frame → music frame, newest last.
    static constexpr int Jumps = 64;
    struct Jump
    {
        int64_t feed;
        int64_t music;
    };
    Jump m_jumps[Jumps] = {};
    int64_t m_jumpCount = 0;
};

} // namespace Audio
