// SPDX-License-Identifier: GPL-3.0-or-later
#include "playtimeline.h"

namespace Audio {

// Maps stream frames to music frames through a ring of linear runs, filled by one writer and read
// without a lock. mark() appends a run, truncate() only lowers m_count, and musicAt() extrapolates
// from the run that covers a frame. Each change sits between two increments of m_sequence, so a
// reader throws away a result computed across one. reset() must come first: mark() and musicAt()
// index from m_count - 1.
void PlayTimeline::reset(double music)
{
    m_sequence.fetch_add(1, std::memory_order_acq_rel);
    m_runs[0].out.store(0, std::memory_order_relaxed);
    m_runs[0].music.store(music, std::memory_order_relaxed);
    m_runs[0].pace.store(1, std::memory_order_relaxed);
    m_count.store(1, std::memory_order_relaxed);
    m_sequence.fetch_add(1, std::memory_order_release);
}

void PlayTimeline::mark(int64_t out, double music, double pace)
{
    const int64_t count = m_count.load(std::memory_order_relaxed);
    // After a run (0, 0, pace 1), mark(480, 480, 1) adds nothing, as 0 + 480 * 1 is already 480.
    const Run &last = m_runs[(count - 1) % Size];
    // The same run going on: nothing to write.
    if (last.pace.load(std::memory_order_relaxed) == pace
        && last.music.load(std::memory_order_relaxed)
                + double(out - last.out.load(std::memory_order_relaxed)) * pace
            == music)
        return;
    m_sequence.fetch_add(1, std::memory_order_acq_rel);
    // A reader that sees a store below must also see the odd sequence, or it could take
    // half-written fields for a run.
    std::atomic_thread_fence(std::memory_order_release);
    Run &run = m_runs[count % Size];
    run.out.store(out, std::memory_order_relaxed);
    run.music.store(music, std::memory_order_relaxed);
    run.pace.store(pace, std::memory_order_relaxed);
    m_count.store(count + 1, std::memory_order_relaxed);
    m_sequence.fetch_add(1, std::memory_order_release);
}

void PlayTimeline::truncate(int64_t out)
{
    const int64_t count = m_count.load(std::memory_order_relaxed);
    int64_t keep = count;
    // Runs starting at 0, 1000 and 2000, cut at 1000, leave one; run 0 stays whatever `out` is.
    while (keep > 1 && keep > count - Size + 1
           && m_runs[(keep - 1) % Size].out.load(std::memory_order_relaxed) >= out)
        --keep;
    if (keep == count)
        return;
    m_sequence.fetch_add(1, std::memory_order_acq_rel);
    std::atomic_thread_fence(std::memory_order_release);
    m_count.store(keep, std::memory_order_relaxed);
    m_sequence.fetch_add(1, std::memory_order_release);
}

double PlayTimeline::musicAt(int64_t out) const
{
    for (;;) {
        const uint64_t before = m_sequence.load(std::memory_order_acquire);
        if (before & 1)
            continue;
        const int64_t count = m_count.load(std::memory_order_relaxed);
        // The newest run that began at or before `out`; the oldest kept when none did.
        int64_t i = count - 1;
        while (i > 0 && i > count - Size
               && m_runs[i % Size].out.load(std::memory_order_relaxed) > out)
            --i;
        const Run &run = m_runs[i % Size];
        // A run at 1000 with music 5000 and pace 1.1 puts frame 1100 at 5000 + 100 * 1.1 = 5110.
        const double music = run.music.load(std::memory_order_relaxed)
            + double(out - run.out.load(std::memory_order_relaxed))
                * run.pace.load(std::memory_order_relaxed);
        // Keeps the loads above from slipping past the second look at m_sequence.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_sequence.load(std::memory_order_relaxed) == before)
            return music;
    }
}

} // namespace Audio
