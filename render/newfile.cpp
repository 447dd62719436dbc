// SPDX-License-Identifier: GPL-3.0-or-later
#include "newfile.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Render {

namespace {

constexpr char Prefix[] = ".velmaro-";
constexpr char Suffix[] = ".part";
// A hidden file younger than this is left alone by the sweep even when unlocked: its writer may
// be between making it and locking it.
constexpr time_t GraceSeconds = 10;

bool isOurs(const QByteArray &name)
{
    return name.startsWith(Prefix) && name.endsWith(Suffix);
}

Failure fromErrno(Problem problem, const QByteArray &path, int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return Failure::of(Problem::DiskFull, path, error);
    return Failure::of(problem, path, error);
}

} // namespace

void removeStaleTemporaries(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isOurs(name))
            continue;
        const int fd =
            ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // A lock taken here means that the process that wrote the file has gone.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > GraceSeconds
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

int openScratch(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    // A file system without unnamed files: a hidden one, unlinked at once.
    QByteArray path;
    const int named = Toolkit::createHiddenFile(folder, Prefix, Suffix, 0666, path);
    if (named >= 0)
        ::unlink(path.constData());
    return named;
}

NewFile::NewFile(QByteArray target)
    : m_file(std::move(target))
{
}

Failure NewFile::open()
{
    removeStaleTemporaries(m_file.folder());
    if (!m_file.create(Prefix, Suffix))
        return fromErrno(Problem::FolderUnwritable, m_file.folder(), errno);
    // Where locks are not offered, the sweep's grace time protects the file.
    ::flock(m_file.fd(), LOCK_EX | LOCK_NB);
    return {};
}

Failure NewFile::write(const char *data, qsizetype size)
{
    return m_file.write(data, size) ? Failure() : writeFailure(errno);
}

Failure NewFile::writeFailure(int error) const
{
    return fromErrno(Problem::WriteFailed, m_file.target(), error);
}

Failure NewFile::commit()
{
    if (!m_file.flush())
        return writeFailure(errno);
    if (!m_file.placeNew()) {
        const int error = errno;
        struct stat st;
        if (error == EEXIST || ::lstat(m_file.target().constData(), &st) == 0)
            return Failure::of(Problem::TargetExists, m_file.target(), EEXIST);
        return fromErrno(Problem::RenameFailed, m_file.target(), error);
    }
    return {};
}

} // namespace Render
