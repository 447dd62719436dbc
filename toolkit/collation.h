// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCollatorSortKey>
#include <QString>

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

// A text's place in the Collation order, worked out once: two keys compare as
// Collation::compare compares their texts, at the cost of a byte comparison. Worth it where
// each text meets many others, as in a sorted list.
class CollationKey
{
public:
    // shown: the text as decodeText() gives it.
    explicit CollationKey(const QString &shown);
    int compare(const CollationKey &other) const;
    const QString &shown() const { return m_shown; }

private:
    QCollatorSortKey m_key;
    QString m_shown; // also compared instead where the collator gives no usable keys
    bool m_empty;
};

} // namespace Toolkit
