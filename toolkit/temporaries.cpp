// SPDX-License-Identifier: GPL-3.0-or-later
#include "temporaries.h"

#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Toolkit {

namespace {

// A hidden file younger than this is left alone by the sweep even when unlocked.
constexpr time_t GraceSeconds = 10;

} // namespace

bool isTemporaryName(const QByteArray &name)
{
    return name.size() > qsizetype(sizeof TemporaryPrefix + sizeof TemporarySuffix - 2)
        && name.startsWith(TemporaryPrefix) && name.endsWith(TemporarySuffix);
}

bool holdTemporary(int fd)
{
    return ::flock(fd, LOCK_SH | LOCK_NB) == 0;
}

void removeStaleTemporaries(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        if (!isTemporaryName(QByteArray(entry->d_name)))
            continue;
        const int fd =
            ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // Shared locks of writers keep this exclusive one from being granted.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > GraceSeconds
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace Toolkit
