// SPDX-License-Identifier: GPL-3.0-or-later
#include "stringlist.h"

#include "error.h"
#include "text.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Toolkit {

namespace {

// Which texts of a list come for the first time, byte for byte: a table of the hashes and
// numbers of those met, which reads a text again only where its hash matches. The hashes are
// worked out first, so that the table's place for a text can be asked for before it is needed.
template<typename Texts> class FirstSeen
{
public:
    explicit FirstSeen(const Texts &texts)
        : m_texts(texts)
    {
        size_t size = 16;
        while (size < 2 * size_t(texts.size()))
            size *= 2;
        m_slots.assign(size, 0);
        m_hashes.reserve(size_t(texts.size()));
        for (qsizetype i = 0; i < texts.size(); ++i)
            m_hashes.push_back(std::uint32_t(qHash(QByteArrayView(texts.at(i)))));
    }
    void prefetch(qsizetype i) const
    {
        if (i < m_texts.size())
            __builtin_prefetch(&m_slots[m_hashes[size_t(i)] & (m_slots.size() - 1)]);
    }
    // Whether text number i differs from every one before it; asked once for each, in order.
    bool isFirst(qsizetype i)
    {
        const std::uint32_t hash = m_hashes[size_t(i)];
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint64_t slot = m_slots[at];
            if (slot == 0) {
                m_slots[at] = std::uint64_t(hash) << 32 | std::uint64_t(i + 1);
                return true;
            }
            if (std::uint32_t(slot >> 32) == hash
                && QByteArrayView(m_texts.at(qsizetype(slot & 0xffffffff) - 1))
                    == QByteArrayView(m_texts.at(i)))
                return false;
        }
    }

private:
    const Texts &m_texts;
    std::vector<std::uint32_t> m_hashes;
    std::vector<std::uint64_t> m_slots; // hash, then number + 1; 0 for none
};

// Whether bytes are the UTF-8 of the text they show.
bool isUtf8Of(QByteArrayView bytes, const QString &shown)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return true;
    return shown.toUtf8() == bytes;
}

} // namespace

void TextBuffer::append(QByteArrayView text)
{
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_ends.push_back(qsizetype(m_bytes.size()));
}

void TextBuffer::clear()
{
    m_bytes.clear();
    m_ends.clear();
}

QByteArrayView TextBuffer::at(qsizetype i) const
{
    const qsizetype begin = i > 0 ? m_ends[size_t(i - 1)] : 0;
    return QByteArrayView(m_bytes.data() + begin, m_ends[size_t(i)] - begin);
}

void TStringList::Clear()
{
    m_items.clear();
    m_index.clear();
    m_sorted.clear();
    m_order = CollationSort();
    m_shown.clear();
    m_shownKnown = true;
    m_allUtf8 = true;
}

bool TStringList::InOrder::operator()(const Item &a, const Item &b) const
{
    return a.key.compare(b.key) < 0;
}

bool TStringList::Add(const QByteArray &text)
{
    if (!m_sorted.empty()) {
        for (size_t i = 0; i < m_sorted.size(); ++i) {
            const std::uint32_t place = m_sorted[i].place;
            m_items.insert(m_items.end(),
                           Item{m_order.bytesAt(place).toByteArray(),
                                m_order.keyAt(place, m_shown.at(qsizetype(i)))});
        }
        m_sorted.clear();
        m_order = CollationSort();
    }
    const bool added = m_items.insert(Item{text, CollationKey(decodeText(text))}).second;
    if (added) {
        m_index.clear();
        m_shownKnown = false;
    }
    return added;
}

void TStringList::AddAll(const QByteArrayList &texts)
{
    addAllInto(texts);
}

void TStringList::AddAll(const TextBuffer &texts)
{
    addAllInto(texts);
}

template<typename Texts> void TStringList::addAllInto(const Texts &texts)
{
    if (Count() > 0) {
        for (qsizetype i = 0; i < texts.size(); ++i)
            Add(QByteArrayView(texts.at(i)).toByteArray());
        return;
    }
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < texts.size(); ++i)
        bytes += texts.at(i).size();
    CollationSort order;
    order.reserve(texts.size(), bytes);
    // A text met again byte for byte is dropped before its key is worked out: the variants of
    // a music give its name once per file.
    FirstSeen<Texts> seen(texts);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        seen.prefetch(i + 16);
        if (seen.isFirst(i))
            order.add(texts.at(i));
    }
    // Equal texts keep the order they came in, so the first of each run is the one Add() would
    // have kept. Each text kept is shown in the order of the list: whoever reads the list from
    // first to last then reads memory in the order it was written.
    order.sort();
    m_sorted.reserve(size_t(order.size()));
    m_shown.clear();
    m_shown.reserve(order.size());
    for (qsizetype place = 0; place < order.size(); ++place) {
        order.prefetch(place + 8);
        if (order.sameAsPrevious(place))
            continue;
        const QByteArrayView text = order.bytesAt(place);
        m_shown.append(decodeText(QByteArray::fromRawData(text.data(), text.size())));
        const bool utf8 = isUtf8Of(text, m_shown.constLast());
        m_allUtf8 = m_allUtf8 && utf8;
        m_sorted.push_back(Placed{std::uint32_t(place), utf8});
    }
    m_shownKnown = true;
    m_order = std::move(order);
}

void TStringList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw ListIndexError(index);
}

QByteArray TStringList::Strings(int index) const
{
    checkIndex(index);
    if (!m_sorted.empty())
        return m_order.bytesAt(m_sorted[size_t(index)].place).toByteArray();
    return item(index).text;
}

const QString &TStringList::Shown(int index) const
{
    checkIndex(index);
    if (!m_sorted.empty())
        return m_shown.at(index);
    return item(index).key.shown();
}

const QStringList &TStringList::ShownTexts() const
{
    if (!m_shownKnown) {
        m_shown.clear();
        for (const Item &i : m_items)
            m_shown.append(i.key.shown());
        m_shownKnown = true;
    }
    return m_shown;
}

bool TStringList::AllUtf8() const
{
    if (!m_sorted.empty())
        return m_allUtf8;
    return std::all_of(m_items.begin(), m_items.end(),
                       [](const Item &i) { return isUtf8Of(i.text, i.key.shown()); });
}

bool TStringList::IsUtf8(int index) const
{
    checkIndex(index);
    if (!m_sorted.empty())
        return m_sorted[size_t(index)].utf8;
    const Item &i = item(index);
    return isUtf8Of(i.text, i.key.shown());
}

CollationKey TStringList::Keys(int index) const
{
    checkIndex(index);
    if (!m_sorted.empty())
        return m_order.keyAt(m_sorted[size_t(index)].place, m_shown.at(index));
    return item(index).key;
}

const TStringList::Item &TStringList::item(int index) const
{
    // Of m_items; the index is checked.
    if (m_index.size() != m_items.size()) {
        m_index.clear();
        m_index.reserve(m_items.size());
        for (const Item &i : m_items)
            m_index.push_back(&i);
    }
    return *m_index[size_t(index)];
}

} // namespace Toolkit
