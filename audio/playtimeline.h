// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>

namespace Audio {

// Which music frame each frame of a stream is: the stream's frames (what the device plays) in
// runs, each run starting on a music frame and moving through the music at its own pace (1 at
// the music's own tempo, 1.1 at 110 %). The thread that renders the stream writes it, another
// reads it; neither ever waits for the other (a sequence lock: a reader that met a write tries
// again).
class PlayTimeline
{
public:
    // A new stream, whose frame 0 is the music's frame `music`. Not while a stream renders.
    void reset(double music);
    // From stream frame `out` on, the music is at `music` and moves `pace` music frames a frame.
    void mark(int64_t out, double music, double pace);
    // Forgets the runs from stream frame `out` on: the stream is rendered again from there, and
    // the next mark() is at `out`.
    void truncate(int64_t out);
    // The music frame (fractional) that stream frame `out` plays.
    double musicAt(int64_t out) const;

private:
    // Holds what the device may still be about to play: the stream is rendered a second or two
    // ahead at most, in blocks of at least a few milliseconds, and a run begins only where the
    // music jumps or changes pace.
    static constexpr int Size = 512;
    struct Run
    {
        std::atomic<int64_t> out{0};
        std::atomic<double> music{0};
        std::atomic<double> pace{1};
    };
    Run m_runs[Size];
    std::atomic<int64_t> m_count{0}; // runs marked since reset
    std::atomic<uint64_t> m_sequence{0}; // odd while a mark is being written
};

} // namespace Audio
