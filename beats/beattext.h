// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "grid.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace Beats {

// A beat file: one line per beat, "SECONDS<TAB>BEAT-IN-BAR" ("12.345\t1"), LF, UTF-8 — the form
// of beat-tracking tools and annotated data sets.
//
// Read as other tools write it: fields apart by tabs or blanks (or a comma, as a CSV export
// has), CR LF line ends, blank lines anywhere, lines beginning with "#" (comments), a UTF-8 byte
// order mark, numbers as "%.3f" or numpy's "%.18e" write them ("1.0" as a beat of the bar too).
// It is taken only when every other line holds exactly two numbers, the times ascending (and
// 0..MaxSeconds), the beats of the bar whole numbers 1..MaxBeatsPerBar; else it is refused with
// one short French reason. A file of no beat at all is a grid without beats: the music has no
// pulse that anyone found.
//
// The files this program writes begin with a comment of their own, "# velmaro " and sixteen
// hexadecimal digits of the SHA-256 of everything after that line: a file with that line, whose
// digits match, is ours and may be written again; any other file (a file made elsewhere, or
// ours edited by hand, whose digits no longer match) is the teacher's, read and never
// rewritten. The line is a comment to the other tools too (mir_eval's, numpy's and so madmom's
// readers skip "#" lines by default).

inline constexpr qsizetype MaxBeatFileBytes = 4 * 1024 * 1024;
inline constexpr double MaxSeconds = 24 * 3600;

struct ParsedBeats
{
    std::optional<Grid> grid; // nothing when the text is refused
    bool ours = false; // the text carries our mark, and the mark matches it
    QString reason; // why it was refused ("ligne 3 illisible")
};

ParsedBeats parseBeatText(QByteArrayView text);

// The text of a beat file of ours: the mark, then each beat, its time to the millisecond. A beat
// that would not come after the one before once rounded is left out, so that the text always
// reads back; a grid without beats says so in a comment.
QByteArray beatText(const Grid &grid);

// Whether text begins with our mark, and the mark matches the rest.
bool isOurText(QByteArrayView text);

} // namespace Beats
