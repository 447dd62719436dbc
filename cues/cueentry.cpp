// SPDX-License-Identifier: GPL-3.0-or-later
#include "cueentry.h"

#include <QtGlobal>

#include <climits>

namespace {

// Reads an entry from left to right with one index, so the caption is whatever remains after the
// second skip.
qsizetype skipBlanksThenTabs(QByteArrayView entry, qsizetype at)
{
    while (at < entry.size() && entry[at] == ' ')
        ++at;
    while (at < entry.size() && entry[at] == '\t')
        ++at;
    return at;
}

} // namespace

CueEntry parseCueEntry(QByteArrayView entry)
{
    CueEntry parsed;
    qsizetype at = skipBlanksThenTabs(entry, 0);
    // Capped at each digit, so the product cannot overflow; without digits the time is 0.
    for (; at < entry.size() && entry[at] >= '0' && entry[at] <= '9'; ++at)
        parsed.tenths = qMin(parsed.tenths * 10 + (entry[at] - '0'), SaturatedTenths);
    parsed.timeMs = int(qMin<qint64>(parsed.tenths * 100, INT_MAX));
    parsed.captionAt = skipBlanksThenTabs(entry, at);
    return parsed;
}
