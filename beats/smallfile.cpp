// SPDX-License-Identifier: GPL-3.0-or-later
#include "smallfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Beats {

SmallFile readSmallFile(const QByteArray &path, qsizetype limit)
{
    SmallFile out;
    // A zero byte would end the path early for open() and name another file, so such a path counts
    // as not found.
    if (path.isEmpty() || path.contains('\0')) {
        out.error = ENOENT;
        return out;
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.error = errno;
        return out;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        out.error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        out.error = ENXIO;
    } else {
        out.modified = st.st_mtim;
        // One byte more than the limit tells a file too large, however much it claims or grows.
        out.bytes.resize(std::min<qsizetype>(qsizetype(st.st_size), limit) + 1);
        qsizetype used = 0;
        // A read may return less than asked, so it repeats until the end of the file or a full
        // buffer.
        while (used < out.bytes.size()) {
            const ssize_t n = ::read(fd, out.bytes.data() + used, size_t(out.bytes.size() - used));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                out.error = errno;
                break;
            }
            if (n == 0)
                break;
            used += n;
            // A full buffer within the limit means the file holds more than its stated size, so
            // room is doubled: from a size of 0 it grows 1, 2, 4, up to limit + 1.
            if (used == out.bytes.size() && used <= limit)
                out.bytes.resize(std::min(limit + 1, 2 * used));
        }
        out.bytes.resize(used);
    }
    ::close(fd);
    // A read that fails midway must not pass for a shorter file.
    if (out.error != 0)
        out.bytes.clear();
    return out;
}

} // namespace Beats
