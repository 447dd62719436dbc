// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failure.h"

#include <QByteArray>

#include <atomic>
#include <functional>

namespace Render {

// progress(fraction) from 0 to 1, called now and then from the thread that does the work.
using ProgressFunction = std::function<void(double)>;

// Renders the audio file source at percent % of its tempo, pitch kept, as the WAV file target
// (which must not exist), then carries the source's cue file over beside it. The engine is
// Rubber Band's R3, offline, all channels together, so that the stereo image holds. The variant
// keeps the source's rate and channels; a variant whose peak would pass full scale is scaled
// down as a whole. cancel is looked at between blocks: a cancel leaves no file behind.
Failure renderVariant(const QByteArray &source, const QByteArray &target, int percent,
                      const std::atomic<bool> &cancel, const ProgressFunction &progress);

// Writes any audio file that libsndfile reads as the WAV file target (which must not exist).
Failure importFile(const QByteArray &source, const QByteArray &target,
                   const std::atomic<bool> &cancel, const ProgressFunction &progress);

// Where an import of source into folder (ending in "/") goes: the plain file of the music named
// by the source's file name less its extension, blanks and all.
QByteArray importTarget(const QByteArray &source, const QByteArray &folder);

} // namespace Render
