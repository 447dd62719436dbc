// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// A cue file that shows every kind of line: a caption at 0, two captions released together at
// 12.3 s (the second has no time of its own), a blank before a time, an empty caption at 20 s,
// and "*" at 25 s, which gives the music's own title back.
inline const QByteArray WorkedExample = "0 Bonjour\n"
                                        "80 Un, deux, trois\n"
                                        "  123\tTournez\n"
                                        "Et on recommence\n"
                                        "200\n"
                                        "250 *\n";

// The bytes from..to inclusive, to build cue lines that hold every byte value.
inline QByteArray bytes(int from, int to)
{
    QByteArray out;
    for (int b = from; b <= to; ++b)
        out += char(b);
    return out;
}
