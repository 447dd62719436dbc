// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "streamformat.h"

#include <cstdint>

namespace Audio {

// The end of a play at a set time: the sound fades out, linearly in amplitude, over the
// fadeFrames before stopFrame and is silent from stopFrame on. With stopFrame < 0 nothing
// changes. With a play's gain it is the player's one gain stage (apply()).
struct FadeOut
{
    int64_t stopFrame = -1;
    int64_t fadeFrames = 0;

    bool active() const { return stopFrame >= 0; }
    // The gain of one frame: 1 before the fade, 0 from the stop on.
    double gainAt(int64_t frame) const;
    // Applies the fade and a gain factor to count frames of interleaved samples in data, the
    // first of which is the music's frame firstFrame, in one rounding; 16-bit samples clip.
    // Frames that both leave at 1 are not touched.
    void apply(const StreamFormat &format, int64_t firstFrame, char *data, int64_t count,
               double gain = 1.0) const;
};

} // namespace Audio
