// SPDX-License-Identifier: GPL-3.0-or-later
#include "fadeout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Audio {

// Computes each frame's gain from the fade and multiplies the samples by it in place, together
// with the play's own gain. gainAt() counts in the music's frames, so a block may begin anywhere
// in the fade.
double FadeOut::gainAt(int64_t frame) const
{
    if (!active() || frame < stopFrame - fadeFrames)
        return 1.0;
    if (frame >= stopFrame || fadeFrames <= 0)
        return 0.0;
    // With stopFrame 1000 and fadeFrames 400, frame 700 gives 300 / 400 = 0.75.
    return double(stopFrame - frame) / double(fadeFrames);
}

void FadeOut::apply(const StreamFormat &format, int64_t firstFrame, char *data, int64_t count,
                    double gain) const
{
    // At gain 1, a block that ends before the fade begins is left without a look at its frames.
    if (count <= 0 || (gain == 1.0 && (!active() || firstFrame + count <= stopFrame - fadeFrames)))
        return;
    const int channels = format.channels;
    for (int64_t i = 0; i < count; ++i) {
        const double g = gainAt(firstFrame + i) * gain;
        if (g == 1.0)
            continue;
        // The samples are copied out and back: the output's buffer need not be aligned.
        if (format.kind == SampleKind::Int16) {
            char *frame = data + i * channels * 2;
            for (int c = 0; c < channels; ++c) {
                int16_t s;
                std::memcpy(&s, frame + c * 2, 2);
                // 20000 at gain 2 makes 40000, clipped to 32767 where the cast alone would wrap.
                s = int16_t(std::clamp<long>(std::lround(s * g), -32768, 32767));
                std::memcpy(frame + c * 2, &s, 2);
            }
        } else {
            char *frame = data + i * channels * 4;
            for (int c = 0; c < channels; ++c) {
                float s;
                std::memcpy(&s, frame + c * 4, 4);
                s = float(s * g);
                std::memcpy(frame + c * 4, &s, 4);
            }
        }
    }
}

} // namespace Audio
