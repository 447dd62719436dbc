// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

namespace RubberBand {
class RubberBandStretcher;
}

namespace Audio {

// Rubber Band in its real-time mode, set up once per file (it allocates then) and restarted for
// every stretched stretch of a play without allocating again, so that it can run in the audio
// thread. The engine is R3 with its short window: as cheap as R2 and far cleaner on clicks and
// steady tones, and quicker to answer than R3's full multi-window scheme (see the bench).
class TempoStretcher
{
public:
    // The most frames process() is given at once.
    static constexpr int Block = 1024;

    TempoStretcher(int rate, int channels);
    ~TempoStretcher();
    TempoStretcher(const TempoStretcher &) = delete;
    TempoStretcher &operator=(const TempoStretcher &) = delete;

    // Forgets everything it was given and starts again at this tempo (percent).
    void restart(int tempo);
    // A new tempo for what follows, without a new start.
    void setTempo(int tempo);

    // After restart(): the frames of music to give before the first frame that counts, and the
    // frames of output to drop so that the output begins on that frame.
    int64_t startPad() const;
    int64_t startDelay() const;

    // How many frames of input it needs before it can give more (at most Block).
    int64_t wanted() const;
    void process(const float *const *in, int64_t frames);
    int64_t available() const;
    int64_t retrieve(float *const *out, int64_t frames);

private:
    std::unique_ptr<RubberBand::RubberBandStretcher> m_engine;
};

} // namespace Audio
