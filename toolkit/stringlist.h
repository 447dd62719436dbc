// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collation.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <set>
#include <vector>

namespace Toolkit {

// Texts gathered one after the other into one buffer: many short texts cost no allocation each.
class TextBuffer
{
public:
    void append(QByteArrayView text);
    // Empties it, keeping the room it had for the next texts.
    void clear();
    qsizetype size() const { return qsizetype(m_ends.size()); }
    QByteArrayView at(qsizetype i) const;

private:
    std::vector<char> m_bytes;
    std::vector<qsizetype> m_ends;
};

// A sorted string list that ignores duplicates: texts are kept in Collation order, and a text
// that compares equal to one already held (one that differs only in letter case, say) is not
// added, so the text added first stays as it was written.
class TStringList
{
public:
    void Clear();
    // Adds the text at its sorted place; returns false for a duplicate.
    bool Add(const QByteArray &text);
    // Adds the texts as Add() would one after the other, sorting them all at once.
    void AddAll(const QByteArrayList &texts);
    void AddAll(const TextBuffer &texts);
    int Count() const { return int(m_items.size() + m_sorted.size()); }
    // Each of these raises a ListIndexError outside 0..Count()-1.
    QByteArray Strings(int index) const;
    // Strings(index) as decodeText() shows it.
    const QString &Shown(int index) const;
    // Whether Strings(index) is the UTF-8 of Shown(index), as every text that is valid UTF-8 is.
    bool IsUtf8(int index) const;
    // Every text as shown, in order, and whether IsUtf8() holds for each: a list box can take
    // them over at once.
    const QStringList &ShownTexts() const;
    bool AllUtf8() const;
    // The collation key of Strings(index), for a sorted list box that takes the texts over.
    CollationKey Keys(int index) const;

private:
    struct Item
    {
        QByteArray text;
        CollationKey key; // worked out once, compared many times
    };
    struct InOrder
    {
        bool operator()(const Item &a, const Item &b) const;
    };
    // A text that AddAll() sorted: its bytes and key stay in m_order, at its place there; it
    // is shown as m_shown says at its index.
    struct Placed
    {
        std::uint32_t place;
        bool utf8;
    };
    template<typename Texts> void addAllInto(const Texts &texts);
    void checkIndex(int index) const;
    const Item &item(int index) const;
    // A search tree rather than an array: a folder's names come in the file system's order,
    // and inserting each into an array would move half of it.
    std::set<Item, InOrder> m_items;
    // The items in order, for reading by index; rebuilt on the first read after a change.
    mutable std::vector<const Item *> m_index;
    // What AddAll() sorted into an empty list, read in place; the next Add() moves it into
    // m_items. At most one of the two holds texts.
    std::vector<Placed> m_sorted;
    CollationSort m_order;
    // The texts as shown: AddAll()'s, or else made from m_items when asked for.
    mutable QStringList m_shown;
    mutable bool m_shownKnown = true;
    bool m_allUtf8 = true; // of AddAll()'s texts
};

} // namespace Toolkit
