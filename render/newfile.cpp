// SPDX-License-Identifier: GPL-3.0-or-later
#include "newfile.h"

#include <toolkit/temporaries.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Render {

namespace {

// Gets a new file to its final name only after its bytes are flushed, and turns errno into the
// Failure the caller reports. The order is open(), any number of write() calls, then flush() and
// place(), or commit() for the last two. Each step reads errno right after the call that failed,
// before another call can change it. openScratch() stands apart: it returns a bare descriptor.
Failure fromErrno(Problem problem, const QByteArray &path, int error)
{
    // A used-up quota counts as a full disk too, whichever step ran into it, so problem is
    // overridden here.
    if (error == ENOSPC || error == EDQUOT)
        return Failure::of(Problem::DiskFull, path, error);
    return Failure::of(problem, path, error);
}

} // namespace

int openScratch(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // EISDIR is what a kernel that does not know O_TMPFILE answers. Other errors are returned as
    // they are, errno intact for the caller.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    // A file system without unnamed files: a hidden one, unlinked at once.
    QByteArray path;
    const int named = Toolkit::createHiddenFile(folder, Toolkit::TemporaryPrefix,
                                                Toolkit::TemporarySuffix, 0666, path);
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
    Toolkit::removeStaleTemporaries(m_file.folder());
    if (!m_file.create(Toolkit::TemporaryPrefix, Toolkit::TemporarySuffix))
        return fromErrno(Problem::FolderUnwritable, m_file.folder(), errno);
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
    if (Failure f = flush(); !f.ok())
        return f;
    return place();
}

Failure NewFile::flush()
{
    return m_file.flush() ? Failure() : writeFailure(errno);
}

Failure NewFile::place()
{
    if (!m_file.placeNew()) {
        const int error = errno;
        struct stat st;
        // The lstat finds a taken name that the rename reported under another errno. It may change
        // errno itself, hence the copy in error.
        if (error == EEXIST || ::lstat(m_file.target().constData(), &st) == 0)
            return Failure::of(Problem::TargetExists, m_file.target(), EEXIST);
        return fromErrno(Problem::RenameFailed, m_file.target(), error);
    }
    return {};
}

} // namespace Render
