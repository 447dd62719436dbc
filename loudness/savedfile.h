// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failure.h"
#include "measurement.h"

#include <QByteArray>

#include <optional>
#include <sys/types.h>

// A music's loudness is measured once and kept beside it in a small text file of its own,
// NAME.loudness for NAME.wav (the name less its ".wav", in any letter case; a name without that
// extension gets ".loudness" added): UTF-8 (ASCII in fact), LF, one key=value per line.
//
//     format=velmaro-loudness-1
//     integrated-lufs=-18.42
//     true-peak-dbtp=-0.73
//     wav-bytes=31752044
//
// Values are decimals with a point whatever the locale, two decimals written; "-inf" where
// there is no figure (silence). wav-bytes is the WAV's size when it was measured.
//
// Reading takes the file only when all holds: a regular file of at most 4 KiB without a NUL
// byte; the format line first; each known key once, with a value of its form and range
// (loudness -100..+30 LUFS or -inf, true peak -200..+60 dBTP or -inf); no line without "=".
// Empty lines, "#" comments, a CR before the LF and unknown keys (a later version's) are let
// pass. Such a file is fresh while it is not older than the WAV and wav-bytes is the WAV's size;
// otherwise the music is measured again. Anything else is ignored as if there were no file.
//
// Writing goes through the one atomic writer: a new file, or one over a file that is ours (its
// first line is the format line above), never over anything else (a file the teacher put there,
// a link, a folder), which is left alone and the figures not kept.
namespace Loudness {

inline constexpr char SavedSuffix[] = ".loudness";
inline constexpr char FormatLine[] = "format=velmaro-loudness-1";
inline constexpr qsizetype MaxSavedBytes = 4096;

// The saved file that belongs to a WAV.
QByteArray savedPath(const QByteArray &wav);

// The file's text for a measurement of a WAV of wavBytes bytes.
QByteArray formatSaved(const Measurement &measurement, qint64 wavBytes);

// What a saved file's text holds, when it is all as it must be (see above).
struct Saved
{
    Measurement measurement;
    qint64 wavBytes = 0;
};
std::optional<Saved> parseSaved(const QByteArray &text);

// The measurement saved for wav, when its file is there, well formed and fresh.
std::optional<Measurement> readSaved(const QByteArray &wav);

// Keeps a measurement of wav, whose size was wavBytes when it was measured.
Failure save(const QByteArray &wav, const Measurement &measurement, qint64 wavBytes);

} // namespace Loudness
