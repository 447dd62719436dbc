// SPDX-License-Identifier: GPL-3.0-or-later
#include "models.h"

#include <climits>
#include <vector>

namespace Model {

// Computes, from bytes alone, the answers the fuzz targets expect of the program. The cue
// functions can be chained: textMode cleans the line ends, cueEntries cuts the result into
// entries, and parseCue splits one entry into time and caption. The name functions stand apart;
// isUtf8 tells a caller whether windows1252 is the reading to expect. No function keeps state
// between calls, so they can be called in any order.
QByteArray textMode(QByteArrayView bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        out += bytes[i];
    }
    return out;
}

QByteArrayList cueEntries(QByteArrayView text)
{
    QByteArrayList out;
    qsizetype at = 0;
    while (at < text.size()) {
        QByteArray read;
        // The line feed counts towards the 254. A line of 253 characters and its feed make one
        // entry; with 254 characters the feed is left for the next read, which gives an extra
        // empty entry.
        while (read.size() < 254 && at < text.size()) {
            read += text[at++];
            if (read.endsWith('\n'))
                break;
        }
        if (read.endsWith('\n'))
            read.chop(1);
        out << read;
    }
    return out;
}

Cue parseCue(QByteArrayView entry)
{
    qsizetype at = 0;
    const auto skip = [&](char c) {
        while (at < entry.size() && entry[at] == c)
            ++at;
    };
    // Blanks go first, then tabs, once each. For a tab, a blank and "12", the blank stops the
    // digit scan: the time is 0 and the caption "12".
    skip(' ');
    skip('\t');
    QByteArray digits;
    while (at < entry.size() && entry[at] >= '0' && entry[at] <= '9')
        digits += entry[at++];
    // Without leading zeros the digit count measures the size of the number, so twelve zeros and a
    // 5 still give 500 ms.
    while (digits.startsWith('0'))
        digits.remove(0, 1);
    Cue cue;
    if (digits.size() > 10) {
        cue.time = INT_MAX;
    } else {
        // Ten digits times 100 fit easily in 64 bits, so the limit is tested after the product:
        // 21474836 gives 2147483600, while 21474837 goes past INT_MAX and is clamped.
        const qint64 ms = (digits.isEmpty() ? 0 : digits.toLongLong()) * 100;
        cue.time = ms > INT_MAX ? INT_MAX : int(ms);
    }
    skip(' ');
    skip('\t');
    cue.caption = entry.sliced(at).toByteArray();
    return cue;
}

std::optional<bool> matches(QByteArrayView pattern, QByteArrayView name)
{
    if (pattern == "*.*")
        return true;
    if ((pattern.size() + 1) * (name.size() + 1) > 1'000'000)
        return std::nullopt;
    // In "A*.wav" folding starts at index 2, so "A1.WAV" matches and "a1.wav" does not. In "a.w*"
    // a star follows the dot, and nothing is folded.
    qsizetype foldFrom = pattern.lastIndexOf('.');
    if (foldFrom < 0 || pattern.sliced(foldFrom).contains('*'))
        foldFrom = pattern.size();
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    // done[j]: the pattern so far matches the first j characters of the name.
    std::vector<char> done(size_t(name.size() + 1), 0);
    done[0] = 1;
    for (qsizetype p = 0; p < pattern.size(); ++p) {
        std::vector<char> next(done.size(), 0);
        // A star either takes nothing, keeping done[j], or takes one more character after next[j -
        // 1]. Any other character uses up one of the name, so next[0] stays 0 there.
        if (pattern[p] == '*') {
            next[0] = done[0];
            for (qsizetype j = 1; j <= name.size(); ++j)
                next[size_t(j)] = done[size_t(j)] || next[size_t(j - 1)];
        } else {
            for (qsizetype j = 1; j <= name.size(); ++j) {
                const char a = pattern[p], b = name[j - 1];
                const bool same = p >= foldFrom ? lower(a) == lower(b) : a == b;
                next[size_t(j)] = done[size_t(j - 1)] && same;
            }
        }
        done.swap(next);
    }
    return done[size_t(name.size())] != 0;
}

bool isUtf8(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        const uchar b = uchar(bytes[i]);
        int follow;
        char32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            follow = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            follow = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            follow = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the input, and keeps the loop below within
        // bounds.
        if (i + follow >= bytes.size())
            return false;
        for (int k = 1; k <= follow; ++k) {
            const uchar c = uchar(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The lead byte alone does not settle validity: E0 80 80 decodes to 0, below 0x800, ED A0
        // 80 to the surrogate D800, and F4 90 80 80 to 0x110000.
        const char32_t least = follow == 1 ? 0x80 : follow == 2 ? 0x800 : 0x10000;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += follow + 1;
    }
    return true;
}

QString windows1252(QByteArrayView bytes)
{
    // 0x80..0x9F; the rest is ISO 8859-1.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString out;
    for (char c : bytes) {
        const uchar b = uchar(c);
        // The unsigned copy keeps the index from going negative: 0x80 takes high[0], the euro
        // sign, and 0xE9 stays U+00E9.
        out += QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return out;
}

} // namespace Model
