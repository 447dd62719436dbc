// SPDX-License-Identifier: GPL-3.0-or-later
#include "scratch.h"

#include "check.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives a fuzzing process one temporary folder, with the calls to fill, list and empty it. The
// path lives in this variable, set by the first scratchFolder call, which also registers the
// removal at exit; later calls return the same path. Names are joined straight onto folder paths,
// so a folder must be passed with its final slash.
QByteArray made;

void removeEntries(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        // Unlinking is tried first, and only an entry reported as a directory is entered. A
        // symbolic link is therefore removed itself, and its target is left alone.
        if (::unlinkat(::dirfd(dir), e->d_name, 0) != 0 && errno == EISDIR) {
            removeEntries(folder + e->d_name + '/');
            ::unlinkat(::dirfd(dir), e->d_name, AT_REMOVEDIR);
        }
    }
    ::closedir(dir);
}

void removeScratch()
{
    removeEntries(made);
    ::rmdir(made.constData());
}

} // namespace

QByteArray scratchFolder()
{
    if (made.isEmpty()) {
        const char *tmp = std::getenv("TMPDIR");
        // mkdtemp writes the chosen name over the six X's in place and needs them at the end, so
        // the slash is added only afterwards.
        QByteArray pattern = QByteArray(tmp && *tmp ? tmp : "/tmp") + "/velmaro-fuzz.XXXXXX";
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        made = pattern + '/';
        std::atexit(removeScratch);
    }
    return made;
}

void emptyFolder(const QByteArray &folder)
{
    // Checked before anything is deleted, so a path outside the scratch folder is stopped here.
    FUZZ_CHECK(folder.startsWith(scratchFolder()) && folder.endsWith('/'));
    removeEntries(folder);
}

QByteArrayList folderEntries(const QByteArray &folder)
{
    QByteArrayList out;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return out;
    while (const dirent *e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            out << QByteArray(e->d_name);
    ::closedir(dir);
    return out;
}

bool writeWholeFile(const QByteArray &path, const QByteArray &contents)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < contents.size()) {
        // One write may take only part of the data; done moves on by what was taken, and the rest
        // is sent on the next turn.
        const ssize_t n = ::write(fd, contents.constData() + done, size_t(contents.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return ::close(fd) == 0 && done == contents.size();
}

QByteArray readWholeFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    // Built from "" so that an empty file gives an empty array that is not null, unlike a failed
    // open.
    QByteArray out("");
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    ::close(fd);
    return out;
}
