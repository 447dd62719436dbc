// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Audio {

// How decoded samples travel from the decoder to the output: interleaved frames of 16-bit
// integers (every format of 16 bits or less, so those play bit for bit) or of 32-bit floats.
enum class SampleKind { Int16, Float };

struct StreamFormat
{
    int rate = 0;
    int channels = 0;
    SampleKind kind = SampleKind::Int16;

    int bytesPerSample() const { return kind == SampleKind::Int16 ? 2 : 4; }
    int bytesPerFrame() const { return channels * bytesPerSample(); }
    bool operator==(const StreamFormat &) const = default;
};

} // namespace Audio
