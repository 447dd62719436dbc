// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesearch.h"

#include <cstring>
#include <sys/stat.h>

namespace Toolkit {

namespace {

// Lists the entries of one folder whose names match a pattern. The constructor splits the path at
// its last slash, prepares the pattern and opens the folder; each next() reads on from that
// directory stream until an entry passes the name match and then the filter. If the folder can't
// be opened the stream stays null, so next() returns false and the destructor closes nothing.
bool sameLetterIgnoringCase(char a, char b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

// Matches name[n..] against pattern[p..]; the part of the pattern from foldFrom on ignores
// letter case. Only "*" is special.
bool matchFrom(const QByteArray &pattern, qsizetype p, const QByteArray &name, qsizetype n,
               qsizetype foldFrom)
{
    qsizetype starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size()
                   && (p >= foldFrom ? sameLetterIgnoringCase(pattern[p], name[n])
                                     : pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            // Goes back to the last star and lets it take one more byte: "*ab" against "aab" fails
            // at the second "a", then matches from index 1.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

FileSearch::Pattern::Pattern(const QByteArray &pattern)
    : text(pattern)
    , everything(pattern == "*.*")
{
    foldFrom = pattern.lastIndexOf('.');
    // Without a dot, or with a star after the last one as in "a.w*", nothing is folded and every
    // byte must match exactly.
    if (foldFrom < 0 || pattern.indexOf('*', foldFrom) >= 0)
        foldFrom = pattern.size();
    tailOnly = pattern.startsWith('*') && pattern.indexOf('*', 1) < 0;
}

bool FileSearch::Pattern::matches(const QByteArray &name) const
{
    if (everything)
        return true;
    // "*" then a tail without another "*", as in "*.wav": only the name's end can match.
    if (tailOnly) {
        const qsizetype tail = text.size() - 1;
        // For "*.wav" and "x.WAV" the tail is 4 bytes, so matching starts at name index 1. The
        // size test keeps that index from going negative.
        return name.size() >= tail && matchFrom(text, 1, name, name.size() - tail, foldFrom);
    }
    return matchFrom(text, 0, name, 0, foldFrom);
}

bool FileSearch::matches(const QByteArray &pattern, const QByteArray &name)
{
    return Pattern(pattern).matches(name);
}

FileSearch::FileSearch(const QByteArray &path, SearchFilter filter)
    : m_filter(filter)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash >= 0 ? path.left(slash + 1) : QByteArray("./");
    // Without a slash the index is -1, so the whole path becomes the pattern.
    m_pattern = Pattern(path.mid(slash + 1));
    m_dir = ::opendir(folder.constData());
}

FileSearch::~FileSearch()
{
    if (m_dir)
        ::closedir(m_dir);
}

bool FileSearch::next(SearchEntry &entry)
{
    if (!m_dir)
        return false;
    while (const dirent *e = ::readdir(m_dir)) {
        // Looked at in place; copied only once admitted.
        const QByteArray name =
            QByteArray::fromRawData(e->d_name, qsizetype(std::strlen(e->d_name)));
        if (!m_pattern.matches(name))
            continue;
        // This also drops "." and "..", which a search for Everything can return.
        if (m_filter != SearchFilter::Everything && name.startsWith('.'))
            continue;
        bool folder = e->d_type == DT_DIR;
        bool regular = e->d_type == DT_REG;
        // The type of a link's target, or one the file system didn't report, has to come from
        // fstatat(), which follows links when its flags are 0.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(::dirfd(m_dir), e->d_name, &st, 0) != 0)
                continue; // a broken link, or gone since readdir
            folder = S_ISDIR(st.st_mode);
            regular = S_ISREG(st.st_mode);
        }
        const bool system = !folder && !regular;
        if (m_filter != SearchFilter::Everything && system)
            continue;
        if (m_filter == SearchFilter::FilesOnly && !regular)
            continue;
        // Keeps the buffer of the previous entry when nobody shares it.
        entry.name.resize(name.size());
        // name only points into the dirent, which a later readdir() may overwrite, so the bytes
        // are copied here.
        std::memcpy(entry.name.data(), name.constData(), size_t(name.size()));
        entry.isFolder = folder;
        return true;
    }
    return false;
}

} // namespace Toolkit
