// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <ctime>

namespace Beats {

// A small text file read whole, or why not (errno: ENOENT when there is none, ENXIO when it is
// no regular file, so that a fifo or a device never blocks the reader).
struct SmallFile
{
    int error = 0;
    QByteArray bytes; // at most limit + 1 bytes: more than limit means the file is larger
    timespec modified{};
};

SmallFile readSmallFile(const QByteArray &path, qsizetype limit);

} // namespace Beats
