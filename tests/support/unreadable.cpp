// SPDX-License-Identifier: GPL-3.0-or-later
#include "unreadable.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Takes read access to a file away and gives it back. The constructor saves the mode, clears it,
// drops these capabilities when root, then tries a real open to learn whether that worked; the
// destructor undoes the steps its flags record. Capabilities belong to a thread, so build and
// destroy the object on the same one.
constexpr unsigned ReadOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Both capabilities are below 32: the first word of the sets is enough.
bool changeEffective(bool keep)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // The permitted set is left alone when dropping, which is what allows raising them again.
    if (keep)
        data[0].effective |= ReadOverrides & data[0].permitted;
    else
        data[0].effective &= ~ReadOverrides;
    return ::syscall(SYS_capset, &header, data) == 0;
}

bool opens(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

UnreadableFile::UnreadableFile(const QByteArray &path)
    : m_path(path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return;
    m_mode = st.st_mode & 07777;
    m_modeSet = ::chmod(path.constData(), 0) == 0;
    if (::geteuid() == 0)
        m_capsDropped = changeEffective(false);
    m_unreadable = m_modeSet && !opens(path);
}

UnreadableFile::~UnreadableFile()
{
    if (m_capsDropped)
        changeEffective(true);
    if (m_modeSet)
        ::chmod(m_path.constData(), m_mode);
}
