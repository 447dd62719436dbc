// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fadeout.h"
#include "musicwindow.h"

#include <cstdint>
#include <memory>

namespace Audio {

class WavDecoder;

// The thread that reads the open file: it decodes each play ahead into its MusicWindow, so that
// the audio thread only copies from memory and a disk or a network share that is slow or stalls
// for less than the window's length is never heard. Every call to the file (seek, read, the
// reopening of a GSM file) happens on this thread.
//
// The player's calls only post what to do and return at once, also while the thread is blocked
// in a read: a new play begins as soon as the read under way returns (the render meanwhile gives
// silence, see PlayRender). Destroying the reader never waits for a blocked read either: the
// thread is let go and ends by itself when its read returns, with the decoder and the window,
// which it shares.
class MusicReader
{
public:
    MusicReader(std::unique_ptr<WavDecoder> decoder, std::shared_ptr<MusicWindow> window);
    ~MusicReader();
    MusicReader(const MusicReader &) = delete;
    MusicReader &operator=(const MusicReader &) = delete;

    // Play number `play` (see MusicWindow::begin), decoded ahead until halt().
    void play(uint64_t play, int64_t start, const FadeOut &fade, double gain, const Repeat &repeat);
    // Stops decoding; a read under way ends by itself.
    void halt();
    // From any thread, the audio thread too (it takes no lock): something changed in the
    // window (a repeat change posted), so look at once rather than at the next round.
    void wake();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace Audio
