// SPDX-License-Identifier: GPL-3.0-or-later
#include "timetext.h"

#include <cues/timereadout.h>

#include <QRegularExpression>

#include <algorithm>
#include <climits>

// Converts cue times between tenths of a second and text, holding both directions to 32-bit
// milliseconds.
QString tenthsText(qint64 tenths, QChar decimalPoint)
{
    return timeReadout(int(std::clamp<qint64>(tenths * 100, 0, INT_MAX)), decimalPoint);
}

std::optional<qint64> parseTenths(const QString &text)
{
    static const QRegularExpression time(QStringLiteral("^\\s*(\\d{1,7})(?:[.,](\\d)?)?\\s*$"));
    const QRegularExpressionMatch match = time.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 tenths = match.captured(1).toLongLong() * 10 + match.captured(2).toLongLong();
    // "2147483,6" is the largest time accepted: 21474836 tenths make 2147483600 ms, and one more
    // tenth would pass INT_MAX.
    if (tenths * 100 > INT_MAX)
        return std::nullopt;
    return tenths;
}
