#pragma once

#include <QByteArray>
#include <QCollatorSortKey>

namespace Toolkit {

// The program's one text order: the user's locale, letter case ignored, compared character by
// character (so "100" sorts before "80"). Texts are shown through decodeText(), and sorted the
// way they are shown.
class Collation
{
public:
    static QCollatorSortKey sortKey(const QByteArray &text);
    // <0, 0 or >0; 0 for texts that differ only in letter case.
    static int compare(const QByteArray &a, const QByteArray &b);
    // The same for texts already decoded to be shown. Cheaper than a sort key where each text
    // meets only a few others.
    static int compare(const QString &a, const QString &b);
};

} // namespace Toolkit
