// SPDX-License-Identifier: GPL-3.0-or-later
#include "cuefile.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void dropCarriageReturns(QByteArray &text)
{
    char *p = text.data();
    const qsizetype size = text.size();
    const void *first = std::memchr(p, '\r', size_t(size));
    if (!first)
        return;
    qsizetype read = static_cast<const char *>(first) - p;
    qsizetype write = read;
    while (read < size) {
        // p[read] is a carriage return.
        if (read + 1 < size && p[read + 1] == '\n')
            ++read;
        else
            p[write++] = p[read++];
        const void *cr = std::memchr(p + read, '\r', size_t(size - read));
        const qsizetype end = cr ? static_cast<const char *>(cr) - p : size;
        std::memmove(p + write, p + read, size_t(end - read));
        write += end - read;
        read = end;
    }
    text.resize(write);
}

std::optional<CueFileBytes> readCueFileBytes(const QByteArray &path)
{
    // Byte paths go to the kernel unchanged: a name that is not valid UTF-8 must still be found.
    // O_NONBLOCK keeps the open of a fifo from waiting for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }

    // One byte more than the file's size, so that the read that finds the end needs no growth.
    qsizetype capacity = qsizetype(qMin<qint64>(st.st_size, MaxCueFileBytes)) + 1;
    QByteArray text(capacity, Qt::Uninitialized);
    qsizetype used = 0;
    bool complete = false;
    for (;;) {
        if (used == text.size()) {
            if (used >= MaxCueFileBytes)
                break;
            // The file grew while it was read.
            text.resize(qMin(MaxCueFileBytes, qMax<qsizetype>(2 * used, 65536)));
        }
        const qsizetype room = qMin(text.size(), MaxCueFileBytes) - used;
        const ssize_t n = ::read(fd, text.data() + used, size_t(room));
        if (n < 0 && errno == EINTR)
            continue;
        complete = n == 0;
        if (n <= 0)
            break;
        used += n;
    }
    ::close(fd);
    text.resize(used);
    return CueFileBytes{std::move(text), complete};
}

std::optional<QByteArray> readCueFile(const QByteArray &path)
{
    std::optional<CueFileBytes> file = readCueFileBytes(path);
    if (!file)
        return std::nullopt;
    dropCarriageReturns(file->bytes);
    return std::move(file->bytes);
}
