// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <audio/streamformat.h>
#include <beats/grid.h>

#include <QByteArray>

#include <vector>

// What a count-in is made of, without a window.
namespace Counts {

// Where a counted start begins, in music seconds: the nearest downbeat when start is within a
// beat of one, else the first beat at or after start (the music's first beat comes one beat
// after the last word), else start itself (past the last beat).
double countedStart(const Beats::Grid &grid, double start);
// The count-in's beat in wall seconds: the music's beat at start, at the live tempo.
double countInPeriod(const Beats::Grid &grid, double start, int tempo);
// Interleaved samples of -1..1 as the stream carries them (16-bit rounded and clipped, or
// floats), in the machine's order.
QByteArray streamBytes(const std::vector<float> &samples, Audio::SampleKind kind);

} // namespace Counts
