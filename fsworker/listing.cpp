// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing.h"

#include "toolkit/filesearch.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace FsWorker {

namespace {

// Stats of one listing at once: a share answers each in its own time.
constexpr int StatLanes = 8;

Kind kindOf(unsigned char type)
{
    switch (type) {
    case DT_DIR:
        return Kind::Folder;
    case DT_REG:
        return Kind::Regular;
    // A link's record describes the link, not what it points to, so it stays Unknown like a
    // missing type until a stat follows it.
    case DT_LNK:
    case DT_UNKNOWN:
        return Kind::Unknown;
    default:
        return Kind::Other;
    }
}

Kind kindOf(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

} // namespace

bool needed(const QByteArray &name, int needs)
{
    // Tested before needs, so hidden names, "." and ".." among them, never cost a stat.
    if (name.startsWith('.'))
        return false;
    // An entry without a type may be a folder whatever its name, so the ".wav" test counts only
    // when folders are not wanted.
    if (needs & NeedFolders)
        return true;
    return (needs & NeedWavs) && Toolkit::FileSearch::matches("*.wav", name);
}

void inParallel(int count, int lanes, const std::function<void(int)> &work)
{
    if (count <= 0)
        return;
    // The lanes share this counter and each takes the next free index, so a slow call holds up its
    // own lane while the others go on.
    std::atomic<int> next{0};
    auto lane = [&] {
        for (int i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> others;
    // The calling thread is a lane too: for count 3 and lanes 8, two threads are started here, and
    // for count 1 none.
    for (int i = 1; i < std::min(count, lanes); ++i)
        others.emplace_back(lane);
    lane();
    // The lanes use next and work by reference, so none may outlive this call.
    for (std::thread &t : others)
        t.join();
}

Listing readListing(int at, const QByteArray &name, const QByteArray &folder, int needs,
                    int *keepFd)
{
    Listing listing;
    listing.folder = folder;
    if (keepFd)
        *keepFd = -1;
    const int fd =
        ::openat(at, name.isEmpty() ? "." : name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        listing.error = errno;
        return listing;
    }
    // The kernel's records straight: a directory stream would first ask the share for the
    // folder's attributes, one call more per folder.
    std::vector<int> unknown;
    alignas(dirent64) char buffer[32768];
    for (;;) {
        // Each call fills the buffer with whole records; 0 marks the end of the folder, and a
        // negative result keeps the entries already read.
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0) {
            listing.error = n < 0 ? errno : 0;
            break;
        }
        for (long at = 0; at < n;) {
            const auto *e = reinterpret_cast<const dirent64 *>(buffer + at);
            // Records vary in length with their names, so only d_reclen leads to the next one.
            at += e->d_reclen;
            Entry entry;
            // Copied, since the next call overwrites the buffer.
            entry.name = QByteArray(e->d_name, qsizetype(std::strlen(e->d_name)));
            entry.kind = kindOf(e->d_type);
            // Remembered by index, because a later append may move the entries.
            if (entry.kind == Kind::Unknown && needed(entry.name, needs))
                unknown.push_back(int(listing.entries.size()));
            listing.entries.append(std::move(entry));
        }
    }
    Entry *entries = listing.entries.data(); // detached here, once, not in the lanes
    inParallel(int(unknown.size()), StatLanes, [&](int i) {
        Entry &entry = entries[unknown[size_t(i)]];
        struct stat st;
        // With flags 0 the stat follows links, so a link to a folder becomes Folder; a stat that
        // fails for whatever reason gives Gone. Each lane writes a different entry, so no lock is
        // needed.
        entry.kind = ::fstatat(fd, entry.name.constData(), &st, 0) == 0 ? kindOf(st) : Kind::Gone;
    });
    // Only now, as the stats above go through fd. A read that failed midway still hands the
    // descriptor over, and the caller must close it.
    if (keepFd)
        *keepFd = fd;
    else
        ::close(fd);
    return listing;
}

} // namespace FsWorker
