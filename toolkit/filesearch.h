// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <dirent.h>

namespace Toolkit {

// Which entries a search admits.
enum class SearchFilter {
    Everything, // every entry, hidden and system ones included
    FoldersAndFiles, // folders and regular files, nothing hidden or system
    FilesOnly, // regular files only, nothing hidden or system
};

struct SearchEntry
{
    QByteArray name; // without the folder, as the kernel returned it
    bool isFolder = false;
};

// A search of one folder for the names that match a pattern, entry by entry in the order of the
// file system; a search that fails or finds nothing yields nothing. The pattern is the last part
// of the searched path: "*" stands for any run, "*.*" for every name; the pattern's extension
// (from its last ".") matches without regard to letter case, so "x.WAV" copied from another
// system is found by "*.wav", and the rest matches byte for byte. A name that begins with "."
// is hidden, and an entry that is neither a regular file nor a folder once links are followed
// is system; a broken link is never returned.
class FileSearch
{
public:
    // path: folder + pattern, as in "Valses/Valse_*.wav"; a path without "/" searches the
    // working directory.
    FileSearch(const QByteArray &path, SearchFilter filter);
    ~FileSearch();
    FileSearch(const FileSearch &) = delete;
    FileSearch &operator=(const FileSearch &) = delete;

    bool next(SearchEntry &entry);

    static bool matches(const QByteArray &pattern, const QByteArray &name);

private:
    // A pattern read once, for the many names it is matched against.
    struct Pattern
    {
        Pattern() = default;
        explicit Pattern(const QByteArray &pattern);
        bool matches(const QByteArray &name) const;
        QByteArray text;
        bool everything = false; // "*.*"
        bool tailOnly = false; // "*" then a tail without another "*"
        qsizetype foldFrom = 0; // where letter case stops counting
    };
    DIR *m_dir = nullptr;
    Pattern m_pattern;
    SearchFilter m_filter;
};

} // namespace Toolkit
