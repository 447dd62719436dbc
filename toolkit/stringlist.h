// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collation.h"

#include <QByteArray>
#include <QByteArrayList>

#include <set>
#include <vector>

namespace Toolkit {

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
    int Count() const { return int(m_items.size() + m_sorted.size()); }
    // Raises a ListIndexError outside 0..Count()-1.
    const QByteArray &Strings(int index) const;
    // The collation key of Strings(index), for a sorted list box that takes the texts over.
    const CollationKey &Keys(int index) const;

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
    // A search tree rather than an array: a folder's names come in the file system's order,
    // and inserting each into an array would move half of it.
    std::set<Item, InOrder> m_items;
    // The items in order, for reading by index; rebuilt on the first read after a change.
    mutable std::vector<const Item *> m_index;
    // What AddAll() sorted into an empty list, read in place; the next Add() moves it into
    // m_items. At most one of the two holds items.
    std::vector<Item> m_sorted;
    const Item &item(int index) const;
};

} // namespace Toolkit
