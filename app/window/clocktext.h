// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace Unit1 {

// The clock's text: the hour without a leading zero, then the minute in two digits ("9:05").
inline QString clockText(int hour, int minute)
{
    return QString::number(hour) + (minute < 10 ? QStringLiteral(":0") : QStringLiteral(":"))
        + QString::number(minute);
}

} // namespace Unit1
