#include "stringlist.h"

#include "error.h"
#include "text.h"

namespace Toolkit {

void TStringList::Clear()
{
    m_items.clear();
    m_index.clear();
}

bool TStringList::InOrder::operator()(const Item &a, const Item &b) const
{
    return a.key.compare(b.key) < 0;
}

bool TStringList::Add(const QByteArray &text)
{
    const bool added = m_items.insert(Item{text, CollationKey(decodeText(text))}).second;
    if (added)
        m_index.clear();
    return added;
}

const QByteArray &TStringList::Strings(int index) const
{
    return item(index).text;
}

const CollationKey &TStringList::Keys(int index) const
{
    return item(index).key;
}

const TStringList::Item &TStringList::item(int index) const
{
    if (index < 0 || index >= Count())
        throw ListIndexError(index);
    if (m_index.size() != m_items.size()) {
        m_index.clear();
        m_index.reserve(m_items.size());
        for (const Item &i : m_items)
            m_index.push_back(&i);
    }
    return *m_index[size_t(index)];
}

} // namespace Toolkit
