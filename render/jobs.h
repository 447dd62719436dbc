// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failure.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <sndfile.h>

namespace Render {

// progress(fraction) from 0 to 1, called now and then from the thread that does the work.
using ProgressFunction = std::function<void(double)>;

// The rates a variant can be made at, as Rubber Band's engine takes them; the channels of any
// file made, as many as the audio server plays.
inline constexpr int MinRate = 8000;
inline constexpr int MaxRate = 192000;
inline constexpr int MaxChannels = 32;
// The shortest source a variant is made of: a fifth of a second, in ms.
inline constexpr int MinSourceMs = 200;

// Whether a source of that format can be made into a file: stretched (a variant), or imported.
Failure checkRenderable(const SF_INFO &info, const QByteArray &path, bool stretched);

// The frames of a variant at percent % of a source of sourceFrames frames: the source's length
// × 100 / percent, rounded. A variant has exactly that many.
sf_count_t variantFrames(sf_count_t sourceFrames, int percent);

// Renders the audio file source at percent % of its tempo, pitch kept, as the WAV file target
// (which must not exist), then carries the source's cue file over beside it. The engine is
// Rubber Band's R3, offline, all channels together, so that the stereo image holds. The variant
// keeps the source's rate and channels; a variant whose peak would pass full scale is scaled
// down as a whole. cancel is looked at between blocks: a cancel leaves no file behind.
Failure renderVariant(const QByteArray &source, const QByteArray &target, int percent,
                      const std::atomic<bool> &cancel, const ProgressFunction &progress);

// Writes any audio file that libsndfile reads as the WAV file target (which must not exist). A
// target whose name begins with a dot (hidden) is refused.
Failure importFile(const QByteArray &source, const QByteArray &target,
                   const std::atomic<bool> &cancel, const ProgressFunction &progress);

// Where an import of source into folder (ending in "/") goes: the plain file of the music named
// by the source's file name less its extension, blanks and all ("Valse.flac" → "Valse.wav"; a
// name with nothing before its one dot keeps it: ".flac" → ".flac.wav", which importFile()
// refuses).
QByteArray importTarget(const QByteArray &source, const QByteArray &folder);

} // namespace Render
