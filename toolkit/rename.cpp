// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace Toolkit {

namespace {

bool forceFallback = false;

int renameRefusingToReplace(const char *from, const char *to)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
    return int(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
#endif
}

// link() fails when to exists, which makes the pair as safe as the no-replace rename; only the
// moment between the two calls shows the file under both names.
bool linkThenUnlink(const char *from, const char *to)
{
    if (::linkat(AT_FDCWD, from, AT_FDCWD, to, 0) != 0)
        return false;
    if (::unlink(from) == 0)
        return true;
    // The old name cannot go: take the new one back so that nothing has changed.
    const int saved = errno;
    ::unlink(to);
    errno = saved;
    return false;
}

} // namespace

bool renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    // A name with a NUL in it would reach the system cut short, naming another file.
    if (from.isEmpty() || to.isEmpty() || from.contains('\0') || to.contains('\0'))
        return false;
    if (!forceFallback) {
        if (renameRefusingToReplace(from.constData(), to.constData()) == 0)
            return true;
        // EINVAL: the file system does not know the flag (FUSE, NFS, CIFS); ENOSYS: the kernel
        // has no renameat2. Every other failure is the rename's own.
        if (errno != EINVAL && errno != ENOSYS)
            return false;
    }
    return linkThenUnlink(from.constData(), to.constData());
}

void forceRenameFallbackForTests(bool force)
{
    forceFallback = force;
}

} // namespace Toolkit
