// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfile.h"

#include "rename.h"
#include "temporaries.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace Toolkit {

namespace {

// Tries names until one is free: two writers in one folder never share a temporary file.
constexpr int Attempts = 100;

// Joins the parts as they are, so folder must already end in "/", as folderOf() leaves it. Base 36
// gives only digits and letters, never a slash.
QByteArray hiddenName(const QByteArray &folder, const QByteArray &prefix, const QByteArray &suffix)
{
    return folder + prefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36)
        + suffix;
}

} // namespace

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // The slash stays: "/a/b.txt" gives "/a/", and "/b" gives "/".
    return slash < 0 ? QByteArray("./") : path.left(slash + 1);
}

int createHiddenFile(const QByteArray &folder, const QByteArray &prefix, const QByteArray &suffix,
                     mode_t mode, QByteArray &path)
{
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        path = hiddenName(folder, prefix, suffix);
        // O_EXCL makes the test for a free name and the creation one step, so an existing file is
        // never opened here.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // Only a taken name is worth another try; any other error goes straight back with its
        // errno.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is given here for the caller to report.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        // After a short write the loop goes on with the rest: 4 bytes taken of 10 leave 6,
        // starting 4 further on.
        data += n;
        size -= n;
    }
    return true;
}

void flushFolder(const QByteArray &folder)
{
    // Best effort: the rename has already happened, so a failure here is not reported.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

AtomicFile::AtomicFile(QByteArray target)
    : m_target(std::move(target))
    , m_folder(folderOf(m_target))
{
}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::create(const QByteArray &prefix, const QByteArray &suffix, mode_t mode)
{
    discard();
    m_fd = createHiddenFile(m_folder, prefix, suffix, mode, m_temporary);
    if (m_fd < 0) {
        // createHiddenFile() leaves the last name it tried, which may be another writer's file;
        // discard() would unlink it.
        m_temporary.clear();
        return false;
    }
    // Held until the file is in place or removed, past the close of flush(); where locks are
    // not offered, the sweep's grace time protects the file.
    if (holdTemporary(m_fd))
        m_lock = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    return true;
}

bool AtomicFile::createLink(const QByteArray &existing, const QByteArray &prefix,
                            const QByteArray &suffix)
{
    discard();
    // The lock goes on the file itself, so that its second name is held from the start.
    m_lock = ::open(existing.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (m_lock >= 0 && !holdTemporary(m_lock))
        ::close(std::exchange(m_lock, -1));
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const QByteArray name = hiddenName(m_folder, prefix, suffix);
        if (::link(existing.constData(), name.constData()) == 0) {
            // Set only once the link exists, so that discard() never removes an entry this object
            // did not make.
            m_temporary = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

bool AtomicFile::write(const char *data, qsizetype size)
{
    return writeAll(m_fd, data, size);
}

bool AtomicFile::flush()
{
    if (::fsync(m_fd) != 0)
        return false;
    // m_fd becomes -1 before the result is known, so discard() cannot close the same number again,
    // even when close() fails.
    return ::close(std::exchange(m_fd, -1)) == 0;
}

bool AtomicFile::placeNew()
{
    return placed(renameNoReplace(m_temporary, m_target));
}

bool AtomicFile::placeOver()
{
    return placed(::rename(m_temporary.constData(), m_target.constData()) == 0);
}

bool AtomicFile::placed(bool renamed)
{
    // The temporary name is kept, so another placing can be tried, or discard() removes the file.
    if (!renamed)
        return false;
    // The old name is gone after the rename; forgetting it keeps discard() from unlinking whatever
    // may take that name later.
    m_temporary.clear();
    if (m_lock >= 0)
        ::close(std::exchange(m_lock, -1));
    flushFolder(m_folder);
    return true;
}

void AtomicFile::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    if (m_lock >= 0)
        ::close(std::exchange(m_lock, -1));
}

} // namespace Toolkit
