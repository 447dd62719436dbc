#include "stringlist.h"

#include "collation.h"
#include "error.h"

namespace Toolkit {

void TStringList::Clear()
{
    m_items.clear();
}

bool TStringList::Add(const QByteArray &text)
{
    QCollatorSortKey key = Collation::sortKey(text);
    size_t lo = 0, hi = m_items.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = m_items[mid].key.compare(key);
        if (c == 0)
            return false;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    m_items.insert(m_items.begin() + qsizetype(lo), Item{text, std::move(key)});
    return true;
}

const QByteArray &TStringList::Strings(int index) const
{
    if (index < 0 || index >= Count())
        throw ListIndexError(index);
    return m_items[size_t(index)].text;
}

} // namespace Toolkit
