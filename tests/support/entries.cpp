// SPDX-License-Identifier: GPL-3.0-or-later
#include "entries.h"

#include <cstring>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Makes special file system entries through direct system calls and takes away a folder's
// readability by both mode and capability. UnreadableFolder clears the mode, saves the calling
// thread's capability sets and lowers two effective bits; its destructor puts the saved sets back
// before the mode. One helper does both the reading and the setting of those sets.
bool capabilities(__user_cap_data_struct *data, bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

} // namespace

bool makeFifo(const QByteArray &path)
{
    return ::mkfifo(path.constData(), 0644) == 0;
}

bool makeSocket(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path would leave no room for the final zero, which the zeroed address
    // otherwise provides.
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

bool makeSymlink(const QByteArray &target, const QByteArray &path)
{
    return ::symlink(target.constData(), path.constData()) == 0;
}

UnreadableFolder::UnreadableFolder(const QByteArray &path)
    : m_path(path)
{
    ::chmod(m_path.constData(), 0);
    if (capabilities(m_caps, false)) {
        m_capsSaved = true;
        __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
        std::memcpy(reduced, m_caps, sizeof reduced);
        // Only effective bits are cleared; the permitted ones stay, which is what lets the
        // destructor raise them again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        capabilities(reduced, true);
    }
}

UnreadableFolder::~UnreadableFolder()
{
    if (m_capsSaved)
        capabilities(m_caps, true);
    ::chmod(m_path.constData(), 0755);
}

bool UnreadableFolder::isValid() const
{
    DIR *dir = ::opendir(m_path.constData());
    if (!dir)
        return true;
    ::closedir(dir);
    return false;
}
