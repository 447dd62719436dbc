// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <optional>

// Reads a cue file whole, in text mode: every carriage return that stands before a line feed is
// dropped, every other byte is kept as it is. The path is a byte string, passed to the kernel as
// it stands. A path that cannot be opened, or that is not a regular file (a folder, a fifo that
// would block, a device that never ends), gives nothing. A read error ends the text where it
// happened. Reading stops after MaxCueFileBytes, as if an error had happened there, so that a
// stray multi-gigabyte file cannot exhaust memory.
std::optional<QByteArray> readCueFile(const QByteArray &path);

// The same read without text mode: the file's bytes as they stand, for a writer that must put
// back what the reader drops. complete says whether the read reached the end of the file (false
// after a read error or at MaxCueFileBytes).
struct CueFileBytes
{
    QByteArray bytes;
    bool complete = false;
};
std::optional<CueFileBytes> readCueFileBytes(const QByteArray &path);

// Text mode, in place: drops each carriage return that a line feed follows.
void dropCarriageReturns(QByteArray &text);

inline constexpr qsizetype MaxCueFileBytes = qsizetype(1) << 30;
