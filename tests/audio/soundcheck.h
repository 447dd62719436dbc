// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

// What a recording of the tempo fixture says, read off its samples (one channel, 16-bit): where
// its clicks are, the pitch of its tone, and whether the sound ever stops.

// The fixture: a steady 440 Hz tone with a click (1 ms of a 6 kHz burst) every half second of
// music, the first at frame 0. sample(frame, rate) in −1..1.
double clickTrackSample(int64_t frame, int rate);
constexpr double ClickSpacingSeconds = 0.5;
constexpr double ToneHz = 440.0;

// The frames at which clicks begin (the peak of each burst, to a frame), in order, from frame
// `from` on.
std::vector<double> clickFrames(const std::vector<int16_t> &samples, int rate, int64_t from = 0);
// The tone's frequency over [from, to), from its rising zero crossings, leaving out 20 ms
// around each click and at both ends; 0 when too little is left.
double toneHz(const std::vector<int16_t> &samples, int rate, int64_t from, int64_t to,
              const std::vector<double> &clicks);
// The longest run of frames in [from, to) whose samples all stay below `level` (magnitude).
int64_t longestQuiet(const std::vector<int16_t> &samples, int64_t from, int64_t to, int level);
// The first frame at or after `from` louder than `level`, or −1.
int64_t firstSound(const std::vector<int16_t> &samples, int64_t from, int level);
