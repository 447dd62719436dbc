// SPDX-License-Identifier: GPL-3.0-or-later
#include "stringlist.h"

#include "error.h"
#include "text.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace Toolkit {

void TStringList::Clear()
{
    m_items.clear();
    m_index.clear();
    m_sorted.clear();
}

bool TStringList::InOrder::operator()(const Item &a, const Item &b) const
{
    return a.key.compare(b.key) < 0;
}

bool TStringList::Add(const QByteArray &text)
{
    if (!m_sorted.empty()) {
        for (Item &item : m_sorted)
            m_items.insert(m_items.end(), std::move(item));
        m_sorted.clear();
    }
    const bool added = m_items.insert(Item{text, CollationKey(decodeText(text))}).second;
    if (added)
        m_index.clear();
    return added;
}

void TStringList::AddAll(const QByteArrayList &texts)
{
    if (Count() > 0) {
        for (const QByteArray &text : texts)
            Add(text);
        return;
    }
    // A text met again byte for byte is dropped before its key is worked out: the variants of
    // a music give its name once per file.
    QSet<QByteArray> seen;
    seen.reserve(texts.size());
    std::vector<Item> fresh;
    fresh.reserve(size_t(texts.size()));
    for (const QByteArray &text : texts) {
        if (seen.contains(text))
            continue;
        seen.insert(text);
        fresh.push_back(Item{text, CollationKey(decodeText(text))});
    }
    // Sorted as positions, which move cheaper than items. Equal texts keep the order they came
    // in, so the first of each run is the one Add() would have kept.
    std::vector<int> order(fresh.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return InOrder()(fresh[size_t(a)], fresh[size_t(b)]); });
    m_sorted.reserve(fresh.size());
    for (int i : order) {
        Item &item = fresh[size_t(i)];
        if (m_sorted.empty() || m_sorted.back().key.compare(item.key) != 0)
            m_sorted.push_back(std::move(item));
    }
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
    if (!m_sorted.empty())
        return m_sorted[size_t(index)];
    if (m_index.size() != m_items.size()) {
        m_index.clear();
        m_index.reserve(m_items.size());
        for (const Item &i : m_items)
            m_index.push_back(&i);
    }
    return *m_index[size_t(index)];
}

} // namespace Toolkit
