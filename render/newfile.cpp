// SPDX-License-Identifier: GPL-3.0-or-later
#include "newfile.h"

#include "toolkit/rename.h"

#include <QRandomGenerator>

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

QByteArray randomName()
{
    return Prefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + Suffix;
}

Failure fromErrno(Problem problem, const QByteArray &path, int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return Failure::of(Problem::DiskFull, path, error);
    return Failure::of(problem, path, error);
}

// Makes a new hidden file in folder and locks it; -1 with errno when it cannot.
int createHidden(const QByteArray &folder, QByteArray &path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + randomName();
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0)
            ::flock(fd, LOCK_EX | LOCK_NB); // where locks are not offered, the grace time protects
        return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray("./") : path.left(slash + 1);
}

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
    const int named = createHidden(folder, path);
    if (named >= 0)
        ::unlink(path.constData());
    return named;
}

NewFile::NewFile(QByteArray target)
    : m_target(std::move(target))
    , m_folder(folderOf(m_target))
{
}

NewFile::~NewFile()
{
    discard();
}

Failure NewFile::open()
{
    removeStaleTemporaries(m_folder);
    m_fd = createHidden(m_folder, m_temporary);
    if (m_fd < 0) {
        const int error = errno;
        m_temporary.clear();
        return fromErrno(Problem::FolderUnwritable, m_folder, error);
    }
    return {};
}

Failure NewFile::write(const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return writeFailure(n < 0 ? errno : ENOSPC);
        data += n;
        size -= n;
    }
    return {};
}

Failure NewFile::writeFailure(int error) const
{
    return fromErrno(Problem::WriteFailed, m_target, error);
}

Failure NewFile::commit()
{
    if (::fsync(m_fd) != 0)
        return writeFailure(errno);
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0)
        return writeFailure(errno);
    if (!Toolkit::renameNoReplace(m_temporary, m_target)) {
        const int error = errno;
        struct stat st;
        if (error == EEXIST || ::lstat(m_target.constData(), &st) == 0)
            return Failure::of(Problem::TargetExists, m_target, EEXIST);
        return fromErrno(Problem::RenameFailed, m_target, error);
    }
    m_temporary.clear();
    const int dir = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

void NewFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

} // namespace Render
