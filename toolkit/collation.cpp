// SPDX-License-Identifier: GPL-3.0-or-later
#include "collation.h"

#include "text.h"

#include <QCollator>
#include <QLocale>

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Toolkit {

namespace {

QLocale collationLocale()
{
    // Under the C locale QCollator is not ICU-backed and falls back to code-point order;
    // English gives ICU's root order there, which puts "école" beside "ecole".
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    return locale;
}

const QCollator &collator()
{
    static const QCollator c = [] {
        QCollator c(collationLocale());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return c;
}

// The collator that QCollator opens for the same locale and settings, reached directly so that
// its keys can be written where they are wanted, without an allocation each; none where ICU
// cannot open one.
const UCollator *icuCollator()
{
    static const std::unique_ptr<UCollator, decltype(&ucol_close)> c = [] {
        const QByteArray name = collationLocale().bcp47Name().replace('-', '_').toLatin1();
        UErrorCode status = U_ZERO_ERROR;
        UCollator *opened = ucol_open(name.constData(), &status);
        if (U_FAILURE(status)) {
            if (opened)
                ucol_close(opened);
            opened = nullptr;
        }
        if (opened) {
            // As QCollator sets them for case-insensitive, non-numeric order with punctuation.
            const std::pair<UColAttribute, UColAttributeValue> settings[] = {
                {UCOL_NORMALIZATION_MODE, UCOL_ON},
                {UCOL_STRENGTH, UCOL_SECONDARY},
                {UCOL_NUMERIC_COLLATION, UCOL_OFF},
                {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE},
            };
            for (const auto &[attribute, value] : settings) {
                status = U_ZERO_ERROR;
                ucol_setAttribute(opened, attribute, value, &status);
            }
        }
        return std::unique_ptr<UCollator, decltype(&ucol_close)>(opened, &ucol_close);
    }();
    return c.get();
}

// Appends the key of a shown text to keys: its bytes, none of them zero, then one zero byte.
// The empty text's key is that zero byte alone, which sorts before every other key, also
// before that of a text made only of characters the locale ignores (a byte-order mark, a
// control character).
void appendKey(QStringView shown, QByteArray &keys)
{
    const qsizetype at = keys.size();
    const UCollator *c = icuCollator();
    if (shown.isEmpty() || !c) {
        keys.append('\0');
        return;
    }
    const auto *text = reinterpret_cast<const UChar *>(shown.data());
    const auto length = std::int32_t(shown.size());
    std::int32_t room = 16 + length + (length >> 2);
    for (;;) {
        if (keys.capacity() < at + room)
            keys.reserve(at > 0 ? 2 * (at + room) : room);
        keys.resize(at + room);
        const std::int32_t n =
            ucol_getSortKey(c, text, length, reinterpret_cast<uint8_t *>(keys.data() + at), room);
        if (n <= 0) {
            keys.resize(at);
            keys.append('\0');
            return;
        }
        if (n <= room) {
            keys.resize(at + n);
            return;
        }
        room = n;
    }
}

// A collator that could not be opened gives no keys, while QCollator's comparison still
// orders texts: keys then cannot stand in for it.
bool keysOrderTexts()
{
    static const bool usable = [] {
        if (!icuCollator())
            return false;
        QByteArray a, b, capital;
        appendKey(u"a", a);
        appendKey(u"b", b);
        appendKey(u"A", capital);
        return std::strcmp(a.constData(), b.constData()) < 0 && a == capital;
    }();
    return usable;
}

// QByteArray::append() goes through its general insertion, which costs more than the copy of a
// name.
void appendBytes(QByteArray &to, const void *bytes, qsizetype n)
{
    if (n == 0)
        return; // the empty text's bytes may be no bytes at all
    const qsizetype at = to.size();
    to.resize(at + n);
    std::memcpy(to.data() + at, bytes, size_t(n));
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

QCollatorSortKey Collation::sortKey(const QByteArray &text)
{
    return collator().sortKey(decodeText(text));
}

int Collation::compare(const QByteArray &a, const QByteArray &b)
{
    return collator().compare(decodeText(a), decodeText(b));
}

int Collation::compare(const QString &a, const QString &b)
{
    return collator().compare(a, b);
}

CollationKey::CollationKey(const QString &shown)
    : m_shown(shown)
    , m_empty(shown.isEmpty())
{
    if (keysOrderTexts())
        appendKey(shown, m_keys);
    else
        m_keys.append('\0');
}

CollationKey::CollationKey(QString shown, const QByteArray &keys, std::uint32_t at)
    : m_keys(keys)
    , m_at(at)
    , m_shown(std::move(shown))
    , m_empty(m_shown.isEmpty())
{
}

int CollationKey::compare(const CollationKey &other) const
{
    // The comparison puts the empty text before every other, also before one made only of
    // characters that the locale ignores, whose key from the locale is the empty text's.
    if (m_empty || other.m_empty)
        return int(other.m_empty) - int(m_empty);
    if (!keysOrderTexts())
        return collator().compare(m_shown, other.m_shown);
    return sign(std::strcmp(m_keys.constData() + m_at, other.m_keys.constData() + other.m_at));
}

void CollationSort::reserve(qsizetype count, qsizetype bytes)
{
    m_entries.reserve(size_t(count));
    // Keys run a little longer than their texts.
    m_records.reserve(bytes + bytes * 3 / 2 + 16 * count);
}

void CollationSort::add(QByteArrayView bytes)
{
    const auto index = std::uint32_t(m_entries.size());
    const auto offset = std::uint32_t(m_records.size());
    const auto length = std::uint32_t(bytes.size());
    appendBytes(m_records, &length, sizeof length);
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    // Read in place, not copied: decodeText() only reads it.
    const QByteArray text = QByteArray::fromRawData(bytes.data(), bytes.size());
    if (!keysOrderTexts()) {
        m_records.append('\0');
        m_fallback.push_back(decodeText(text));
    } else if (ascii) {
        // Shown as it reads, which needs no string of its own.
        m_widened.assign(bytes.begin(), bytes.end());
        appendKey(QStringView(m_widened.data(), qsizetype(m_widened.size())), m_records);
    } else {
        appendKey(decodeText(text), m_records);
    }
    appendBytes(m_records, bytes.data(), bytes.size());
    m_entries.push_back(Entry{0, offset, index});
}

std::uint32_t CollationSort::bytesLength(const Entry &e) const
{
    std::uint32_t length;
    std::memcpy(&length, m_records.constData() + e.offset, sizeof length);
    return length;
}

const char *CollationSort::keyOf(const Entry &e) const
{
    return m_records.constData() + e.offset + sizeof(std::uint32_t);
}

QByteArrayView CollationSort::bytesAt(qsizetype place) const
{
    const Entry &e = m_entries[size_t(place)];
    const char *key = keyOf(e);
    const std::uint32_t length = bytesLength(e);
    return QByteArrayView(key + std::strlen(key) + 1, length);
}

CollationKey CollationSort::keyAt(qsizetype place, QString shown) const
{
    const Entry &e = m_entries[size_t(place)];
    return CollationKey(std::move(shown), m_records,
                        std::uint32_t(keyOf(e) - m_records.constData()));
}

std::uint64_t CollationSort::headAt(const Entry &e, qsizetype depth) const
{
    // Eight bytes from depth on, as a number to compare; zeros once the key has ended.
    const char *p = keyOf(e) + depth;
    std::uint64_t head = 0;
    for (size_t i = 0; i < sizeof head; ++i) {
        head <<= 8;
        if (*p)
            head |= uchar(*p++);
    }
    return head;
}

void CollationSort::sortRun(Entry *begin, Entry *end, qsizetype depth)
{
    // Equal heads keep the order their texts were added, which is the order of equal keys.
    std::sort(begin, end, [](const Entry &a, const Entry &b) {
        return a.head != b.head ? a.head < b.head : a.index < b.index;
    });
    // A run of equal heads whose keys go on after them is put in order by their next bytes.
    // Its last byte is zero once the keys have ended: they are the same keys.
    const qsizetype next = depth + qsizetype(sizeof begin->head);
    for (Entry *run = begin; run != end;) {
        Entry *after = run + 1;
        while (after != end && after->head == run->head)
            ++after;
        if (after - run > 1 && (run->head & 0xff) != 0) {
            for (Entry *e = run; e != after; ++e) {
                if (after - e > 8)
                    __builtin_prefetch(keyOf(e[8]) + next);
                e->head = headAt(*e, next);
            }
            sortRun(run, after, next);
        }
        run = after;
    }
}

void CollationSort::sort()
{
    if (m_entries.empty())
        return;
    if (!m_fallback.empty()) {
        std::stable_sort(
            m_entries.begin(), m_entries.end(), [this](const Entry &a, const Entry &b) {
                return collator().compare(m_fallback[a.index], m_fallback[b.index]) < 0;
            });
        return;
    }
    // A folder's names often begin alike ("Valse ..."): the bytes every key shares tell
    // nothing, and the first head is taken after them. It never takes in a key's final zero.
    const char *first = keyOf(m_entries.front());
    m_common = qsizetype(std::strlen(first));
    for (size_t i = 1; i < m_entries.size() && m_common > 0; ++i) {
        const char *k = keyOf(m_entries[i]);
        qsizetype same = 0;
        // The zero byte that ends the shorter key differs from the other's byte there.
        while (same < m_common && first[same] == k[same])
            ++same;
        m_common = same;
    }
    for (Entry &e : m_entries)
        e.head = headAt(e, m_common);
    sortRun(m_entries.data(), m_entries.data() + m_entries.size(), m_common);
}

void CollationSort::prefetch(qsizetype place) const
{
    if (place < size())
        __builtin_prefetch(m_records.constData() + m_entries[size_t(place)].offset);
}

bool CollationSort::sameAsPrevious(qsizetype place) const
{
    if (place <= 0)
        return false;
    const Entry &a = m_entries[size_t(place - 1)], &b = m_entries[size_t(place)];
    if (!m_fallback.empty())
        return collator().compare(m_fallback[a.index], m_fallback[b.index]) == 0;
    return std::strcmp(keyOf(a) + m_common, keyOf(b) + m_common) == 0;
}

} // namespace Toolkit
