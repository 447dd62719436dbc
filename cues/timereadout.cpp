// SPDX-License-Identifier: GPL-3.0-or-later
#include "timereadout.h"

#include <QLocale>

QString timeReadout(int positionMs, QChar decimalPoint)
{
    // In whole tenths, so that the rounding is exact: 12350 ms is 12,4, never 12,3.
    const qint64 ms = positionMs;
    const qint64 tenths = (ms < 0 ? -ms + 50 : ms + 50) / 100;
    QString text = ms < 0 && tenths > 0 ? QStringLiteral("-") : QString();
    text += QString::number(tenths / 10);
    text += decimalPoint;
    text += QChar(u'0' + int(tenths % 10));
    return text;
}

QChar regionalDecimalPoint()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}
