// SPDX-License-Identifier: GPL-3.0-or-later
#include "progressbar.h"

#include <cmath>

// Bar and percentage both round down, so neither looks complete before fraction reaches 1: at
// width 30, 0.999 gives 29 marks and 99 %. A negative secondsLeft leaves out the time.
QByteArray progressLine(const Render::Progress &progress, int width)
{
    const double fraction = qBound(0.0, progress.fraction, 1.0);
    const int filled = int(std::floor(fraction * width));
    QByteArray line = '[' + QByteArray(filled, '#') + QByteArray(width - filled, ' ') + "] ";
    line += QByteArray::number(int(std::floor(fraction * 100))).rightJustified(3) + " %";
    if (progress.secondsLeft >= 0)
        line += "  " + Render::minutesAndSeconds(progress.secondsLeft) + " left";
    return line;
}
