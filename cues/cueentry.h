// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

// One entry of a cue file as the cursor reads it: blanks, then tabs, then the time in tenths of
// a second, then blanks and tabs again, then the caption (the whole rest).
struct CueEntry
{
    qint64 tenths = 0; // the digits read; past what 32-bit milliseconds hold, SaturatedTenths
    int timeMs = 0; // tenths × 100, at most 2147483647
    qsizetype captionAt = 0; // where the caption begins in the entry
};

// Past what 32-bit milliseconds hold the time stays at 2147483647 ms, beyond any music,
// whatever digits follow.
inline constexpr qint64 SaturatedTenths = 2147483647 / 100 + 1;

CueEntry parseCueEntry(QByteArrayView entry);

// The decimal text of hexadecimal FFFFFF: a time no music reaches, closing every list.
inline constexpr char CueTerminator[] = "16777215";
inline constexpr qint64 CueTerminatorTenths = 16777215;
