// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCollatorSortKey>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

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
    friend class CollationSort;
    // A key that a CollationSort wrote into its buffer, which the key shares.
    CollationKey(QString shown, const QByteArray &keys, std::uint32_t at);

    QByteArray m_keys; // holds the locale's sort key, ending with its one zero byte, at m_at
    std::uint32_t m_at = 0;
    QString m_shown; // also compared instead where the collator gives no usable keys
    bool m_empty;
};

// Texts put in the Collation order with one sort key each. The keys are written one after the
// other into a single buffer, and the sort compares eight of their bytes at a time held beside
// each text, reaching a key itself only to fetch the next eight for texts that tie on those:
// the order of many texts costs little more than their keys. A text's bytes are kept beside its
// key, so that reading the texts in their order reads one place for each.
class CollationSort
{
public:
    void reserve(qsizetype count, qsizetype bytes);
    // Adds a text by its bytes, shown as decodeText() shows them; the texts are numbered from 0
    // in the order added.
    void add(QByteArrayView bytes);
    qsizetype size() const { return qsizetype(m_entries.size()); }
    // Sorts the texts added; texts that compare equal stay in the order they were added. Once
    // sorted, no text is added.
    void sort();
    // After sort(), for a place in the order: the number of the text there, its bytes, its key
    // (which shares this sort's buffer), and whether it compares equal to the text before it.
    int at(qsizetype place) const { return int(m_entries[size_t(place)].index); }
    QByteArrayView bytesAt(qsizetype place) const;
    CollationKey keyAt(qsizetype place, QString shown) const;
    bool sameAsPrevious(qsizetype place) const;
    // Asks for what is kept of the text at a place that will be read soon, so that reading the
    // order from first to last waits for memory less.
    void prefetch(qsizetype place) const;

private:
    struct Entry
    {
        std::uint64_t head; // eight bytes of the key as a number, from where the sort has come
        std::uint32_t offset; // where the text's record begins in m_records
        std::uint32_t index; // the text's number; also what orders equal keys
    };
    // A record: the bytes' length (32 bits), the key with its zero byte, the bytes.
    std::uint32_t bytesLength(const Entry &e) const;
    const char *keyOf(const Entry &e) const;
    std::uint64_t headAt(const Entry &e, qsizetype depth) const;
    void sortRun(Entry *begin, Entry *end, qsizetype depth);

    std::vector<Entry> m_entries;
    QByteArray m_records;
    std::vector<QString> m_fallback; // the texts themselves, where the collator gives no keys
    std::vector<char16_t> m_widened; // a plain ASCII text as UTF-16, to work out its key
    qsizetype m_common = 0; // how many leading bytes every key shares
};

} // namespace Toolkit
