// SPDX-License-Identifier: GPL-3.0-or-later
#include "lockedfolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds a folder unchangeable through its mode and its inode flags, and undoes only what it
// managed to set. The helper reads the flags, hands back the old ones and writes the changed set,
// so unrelated flags survive.
bool changeFlags(const QByteArray &path, int set, int clear, int *old)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        if (old)
            *old = flags;
        flags = (flags | set) & ~clear;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

LockedFolder::LockedFolder(const QByteArray &path, Mode mode)
    : m_path(path)
{
    const bool root = ::geteuid() == 0;
    if (mode == ReadOnly) {
        // The mode must change before the immutable flag is set, which would make chmod fail even
        // for root.
        m_modeSet = ::chmod(path.constData(), 0555) == 0;
        if (root)
            m_flagsSet = changeFlags(path, FS_IMMUTABLE_FL, 0, &m_oldFlags);
        m_locked = m_modeSet && (!root || m_flagsSet);
    } else {
        m_flagsSet = root && changeFlags(path, FS_APPEND_FL, 0, &m_oldFlags);
        m_locked = m_flagsSet;
    }
}

LockedFolder::~LockedFolder()
{
    // A flag the folder already had is masked out and stays set. Flags go before the mode, as
    // chmod fails on an immutable folder.
    if (m_flagsSet)
        changeFlags(m_path, 0, (FS_IMMUTABLE_FL | FS_APPEND_FL) & ~m_oldFlags, nullptr);
    if (m_modeSet)
        ::chmod(m_path.constData(), 0755);
}
