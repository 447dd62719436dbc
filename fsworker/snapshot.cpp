// SPDX-License-Identifier: GPL-3.0-or-later
#include "snapshot.h"

#include <sys/stat.h>

namespace FsWorker {

namespace {
// Null when no answer is being applied. It is borrowed, and a FolderSearch consults it only when
// constructed.
const Snapshot *applied = nullptr; // the window's thread only
} // namespace

const Listing *Snapshot::find(const QByteArray &folder) const
{
    const auto it = listings.constFind(folder);
    // Points into the hash, so it holds only while listings is left unchanged.
    return it == listings.cend() ? nullptr : &*it;
}

Applying::Applying(const Snapshot &snapshot)
    : m_outer(applied)
{
    // Only the address is kept: the snapshot must outlive this object and the searches that found
    // their folder in it.
    applied = &snapshot;
}

Applying::~Applying()
{
    // Puts back the outer snapshot, or null, which is right only if nested objects end in reverse
    // order.
    applied = m_outer;
}

bool Applying::now()
{
    return applied != nullptr;
}

FolderSearch::FolderSearch(const QByteArray &path, Toolkit::SearchFilter filter)
    : m_filter(filter)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (applied && slash >= 0)
        m_listing = applied->find(path.left(slash + 1));
    if (m_listing)
        m_pattern = path.mid(slash + 1);
    else
        m_disk.emplace(path, filter);
}

bool FolderSearch::next(Toolkit::SearchEntry &entry)
{
    using Toolkit::SearchFilter;
    if (m_disk)
        return m_disk->next(entry);
    while (m_at < m_listing->entries.size()) {
        // Moved on before the filters, so the next call resumes after this entry whether it is
        // returned or skipped.
        const Entry &e = m_listing->entries[m_at++];
        if (!Toolkit::FileSearch::matches(m_pattern, e.name))
            continue;
        if (m_filter != SearchFilter::Everything && e.name.startsWith('.'))
            continue;
        Kind kind = e.kind;
        if (kind == Kind::Unknown) {
            // Not asked for by the action: looked at now, as the disk search would.
            struct stat st;
            // The kind found stays local, so another search over the same listing looks again.
            const QByteArray path = m_listing->folder + e.name;
            kind = ::stat(path.constData(), &st) != 0 ? Kind::Gone
                : S_ISDIR(st.st_mode)                 ? Kind::Folder
                : S_ISREG(st.st_mode)                 ? Kind::Regular
                                                      : Kind::Other;
        }
        if (kind == Kind::Gone)
            continue;
        const bool folder = kind == Kind::Folder;
        const bool regular = kind == Kind::Regular;
        // Devices, sockets and fifos pass only under Everything, with isFolder false.
        if (m_filter != SearchFilter::Everything && !folder && !regular)
            continue;
        if (m_filter == SearchFilter::FilesOnly && !regular)
            continue;
        entry.name = e.name;
        entry.isFolder = folder;
        return true;
    }
    return false;
}

} // namespace FsWorker
