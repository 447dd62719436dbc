// SPDX-License-Identifier: GPL-3.0-or-later
#include "treelisting.h"

#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Lists, reads and removes folder trees through POSIX calls on byte paths. entriesBelow() starts
// walk() on an empty map; walk() calls itself for each folder and fileContents() for whatever is
// neither folder nor link, and the map's key order makes listings comparable whatever order
// readdir gives. removeTree() recurses separately, contents before folder. Both recursions use
// lstat, so symbolic links are recorded or unlinked, not followed.
std::optional<QByteArray> fileContents(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    QByteArray out;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, n);
    ::close(fd);
    return out;
}

namespace {

// Paths are joined by plain concatenation, so top and relative must each be empty or end in a
// slash: "x/", "a/" and entry "b" give the file "x/a/b" and the key "a/b".
void walk(const QByteArray &top, const QByteArray &relative, QMap<QByteArray, QByteArray> &out)
{
    const QByteArray folder = top + relative;
    DIR *dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir)
        return;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = relative + name;
        struct stat st;
        if (::lstat((top + path).constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            out.insert(path, "folder");
            walk(top, path + '/', out);
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            // readlink adds no terminator, so the length comes from n; on failure the entry is
            // just "link:".
            const ssize_t n = ::readlink((top + path).constData(), target, sizeof target);
            out.insert(path, "link:" + QByteArray(target, n > 0 ? n : 0));
        } else {
            out.insert(path, "file:" + fileContents(top + path).value_or("(unreadable)"));
        }
    }
    ::closedir(dir);
}

} // namespace

QMap<QByteArray, QByteArray> entriesBelow(const QByteArray &folder)
{
    QMap<QByteArray, QByteArray> out;
    walk(folder, QByteArray(), out);
    return out;
}

void removeTree(const QByteArray &folder)
{
    // With a trailing slash, lstat would follow a symbolic link to its folder. "/" becomes empty
    // here and is refused below.
    const QByteArray path = folder.endsWith('/') ? folder.chopped(1) : folder;
    struct stat st;
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(path.constData());
        return;
    }
    QList<QByteArray> names; // read first: removing while reading may skip entries
    if (DIR *dir = ::opendir(path.constData())) {
        while (const dirent *e = ::readdir(dir)) {
            const QByteArray name(e->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    // rmdir takes only an empty folder, so the contents go first.
    for (const QByteArray &name : std::as_const(names))
        removeTree(path + '/' + name);
    ::rmdir(path.constData());
}
