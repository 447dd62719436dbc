// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>

// What libsndfile itself decodes from a file, read straight from its start (never through
// sf_seek): count frames from frame `from`, as 16-bit integers or as floats, interleaved.
// count < 0: to the end.
QByteArray referenceFrames(const QByteArray &path, bool asFloat, int64_t from, int64_t count = -1);

// Writes a WAV file of `frames` frames of silence whose data chunk says so, without writing the
// data: the file is sparse (a 2 GB file takes no room).
bool writeSparseWav(const QByteArray &path, int rate, int channels, int64_t frames);
