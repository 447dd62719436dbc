// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "listing.h"

#include "toolkit/filesearch.h"

#include <QHash>

#include <optional>

namespace FsWorker {

// The folders one action read, each once, by their path ("A/B/").
struct Snapshot
{
    QHash<QByteArray, Listing> listings;
    const Listing *find(const QByteArray &folder) const;
};

// While one lives, on the window's thread, the searches (FolderSearch) of a folder that snapshot
// holds are made in it instead of on the disk: an action's answer is applied through the very
// code that would have read the disk, in the same order. They nest; the innermost counts.
class Applying
{
public:
    explicit Applying(const Snapshot &snapshot);
    ~Applying();
    Applying(const Applying &) = delete;
    Applying &operator=(const Applying &) = delete;

    // Whether an answer is being applied (a handler then runs at once instead of asking).
    static bool now();

private:
    const Snapshot *m_outer;
};

// Toolkit::FileSearch, read from the snapshot being applied when it holds the folder, else from
// the disk as before: same patterns, filters and order.
class FolderSearch
{
public:
    FolderSearch(const QByteArray &path, Toolkit::SearchFilter filter);
    bool next(Toolkit::SearchEntry &entry);
    // The listing searched, when it came from a snapshot.
    const Listing *listing() const { return m_listing; }

private:
    const Listing *m_listing = nullptr;
    qsizetype m_at = 0;
    QByteArray m_pattern;
    Toolkit::SearchFilter m_filter;
    std::optional<Toolkit::FileSearch> m_disk;
};

} // namespace FsWorker
