// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/location.h"

#include <cctype>

namespace Plan {

// Decides from the text alone, without touching the disk, whether a location is a URL, and reduces
// a path to its parts, which cleanPath joins again.
bool isUrl(const QByteArray &location)
{
    const qsizetype colon = location.indexOf("://");
    if (colon <= 0 || !std::isalpha(uchar(location[0])))
        return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const char c = location[i];
        if (!(std::isalnum(uchar(c)) || c == '+' || c == '-' || c == '.'))
            return false;
    }
    return true;
}

QByteArrayList cleanParts(const QByteArray &path)
{
    const bool absolute = path.startsWith('/');
    QByteArrayList parts;
    for (const QByteArray &part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        // In a/../../b the first .. removes a, and the second finds nothing to remove and is kept:
        // ../b. In /a/../../b it is dropped, which leaves /b.
        if (part != "..")
            parts << part;
        else if (!parts.isEmpty() && parts.last() != "..")
            parts.removeLast();
        else if (!absolute)
            parts << part; // above the folder it starts from
    }
    return parts;
}

QByteArray cleanPath(const QByteArray &path)
{
    const QByteArray joined = cleanParts(path).join('/');
    if (path.startsWith('/'))
        return '/' + joined;
    return joined.isEmpty() ? QByteArray(".") : joined;
}

} // namespace Plan
