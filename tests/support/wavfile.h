// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <sndfile.h>

// Test WAV files written with libsndfile.
struct WavSpec
{
    int frames = 4800;
    int rate = 48000;
    int channels = 2;
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
};

// sample(frame, channel) in -1..1 for every frame and channel.
bool writeWav(const QByteArray &path, const WavSpec &spec,
              const std::function<double(int64_t frame, int channel)> &sample);

// A file whose every frame encodes its own index (see frameIndexSample), so that a recording
// of what was played tells which frame was heard when.
bool writeIndexedWav(const QByteArray &path, const WavSpec &spec);

// The 16-bit sample value of frame i on channel c in an indexed file: the index's low 15 bits
// on channel 0, the next 15 bits on channel 1.
int16_t frameIndexSample(int64_t frame, int channel);
// The frame index that a pair of 16-bit samples encodes, or -1.
int64_t frameIndexOf(int16_t left, int16_t right);
