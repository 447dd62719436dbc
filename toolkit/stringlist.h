#pragma once

#include <QByteArray>
#include <QCollatorSortKey>

#include <vector>

namespace Toolkit {

// A sorted string list that ignores duplicates: texts are kept in Collation order, and a text
// that compares equal to one already held (one that differs only in letter case, say) is not
// added, so the text added first stays as it was written.
class TStringList
{
public:
    void Clear();
    // Adds the text at its sorted place, found by bisection; returns false for a duplicate.
    bool Add(const QByteArray &text);
    int Count() const { return int(m_items.size()); }
    // Raises a ListIndexError outside 0..Count()-1.
    const QByteArray &Strings(int index) const;

private:
    struct Item
    {
        QByteArray text;
        QCollatorSortKey key;
    };
    std::vector<Item> m_items;
};

} // namespace Toolkit
