// SPDX-License-Identifier: GPL-3.0-or-later
#include "cuelist.h"

#include <QtGlobal>

#include <climits>
#include <cstring>

namespace {

// Line feeds among 64 bytes; the compiler turns this fixed-length loop into vector compares.
int lineFeeds64(const char *p)
{
    int count = 0;
    for (int i = 0; i < 64; ++i)
        count += p[i] == '\n' ? 1 : 0;
    return count;
}

} // namespace

CueList::CueList(QByteArray text)
    : m_text(std::move(text))
{
    // A line of L characters and its line feed take floor(L / 254) + 1 reads, a last line without
    // a line feed ceil(L / 254). So the count is the number of line feeds, plus floor(L / 254) for
    // the lines of 254 characters or more, plus the last line. Such a long line holds a whole
    // 64-byte block without a line feed: only around those blocks are lines measured, and the
    // line feeds are counted a block at a time, which keeps a file of empty lines as quick to
    // count as any other.
    const char *p = m_text.constData();
    const qsizetype size = m_text.size();
    qint64 count = 0;
    qsizetype measuredTo = 0;
    qsizetype block = 0;
    for (; block + 64 <= size; block += 64) {
        const int lineFeeds = lineFeeds64(p + block);
        count += lineFeeds;
        if (lineFeeds > 0 || block < measuredTo)
            continue;
        const void *before = block > 0 ? memrchr(p, '\n', size_t(block)) : nullptr;
        const qsizetype start = before ? static_cast<const char *>(before) - p + 1 : 0;
        const void *after = std::memchr(p + block + 64, '\n', size_t(size - block - 64));
        if (!after)
            break; // the last line, counted below
        measuredTo = static_cast<const char *>(after) - p;
        count += (measuredTo - start) / ReadLength;
    }
    for (qsizetype at = block; at < size; ++at)
        count += p[at] == '\n' ? 1 : 0;
    if (size > 0 && p[size - 1] != '\n') {
        const void *last = memrchr(p, '\n', size_t(size));
        const qsizetype start = last ? static_cast<const char *>(last) - p + 1 : 0;
        count += (size - start + ReadLength - 1) / ReadLength;
    }
    // The reader keeps files far below this; a longer text is cut, never overflows the count.
    m_fileCount = int(qMin<qint64>(count, INT_MAX / 2));
}

void CueList::cut(qsizetype offset, qsizetype &end, qsizetype &next) const
{
    const qsizetype limit = qMin(offset + ReadLength, m_text.size());
    const char *p = m_text.constData();
    if (const void *lf = std::memchr(p + offset, '\n', size_t(limit - offset))) {
        end = static_cast<const char *>(lf) - p;
        next = end + 1;
    } else {
        end = next = limit;
    }
}

void CueList::locate(int index, qsizetype &end, qsizetype &next) const
{
    if (index < m_index) {
        m_index = 0;
        m_offset = 0;
    }
    cut(m_offset, end, next);
    while (m_index < index) {
        m_offset = next;
        ++m_index;
        cut(m_offset, end, next);
    }
}

QByteArrayView CueList::Strings(int index) const
{
    if (index >= m_fileCount)
        return m_added.at(index - m_fileCount);
    qsizetype end, next;
    locate(index, end, next);
    return QByteArrayView(m_text.constData() + m_offset, end - m_offset);
}

QByteArrayView CueList::read(int index) const
{
    qsizetype end, next;
    locate(index, end, next);
    return QByteArrayView(m_text.constData() + m_offset, next - m_offset);
}
