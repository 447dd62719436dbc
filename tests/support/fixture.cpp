// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"

#include "treelisting.h"

#include <QTest>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a file tree in a temporary folder, lists it and takes it down again. The constructor
// changes the working directory before it makes an entry, because the adding, listing and reading
// methods all use relative paths. Listing and unlocking share one directory reader and tell
// folders by lstat, so neither follows a symbolic link out of the tree. The destructor goes back
// first and then unlocks and removes what is left.
void makeFolders(const QByteArray &path)
{
    for (qsizetype i = path.indexOf('/'); i >= 0; i = path.indexOf('/', i + 1)) {
        const QByteArray part = path.left(i);
        if (!part.isEmpty())
            ::mkdir(part.constData(), 0755);
    }
}

// Calls visit(name) for each entry of folder (the working directory when empty) but "." and "..".
void forEachName(const QByteArray &folder, const std::function<void(const QByteArray &)> &visit)
{
    DIR *dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir)
        return;
    while (dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..")
            visit(name);
    }
    ::closedir(dir);
}

// folder is empty or ends in "/", so that names can simply be appended: "" gives "a", then "a/"
// gives "a/b". Entries that are neither regular files nor folders are left out.
void walk(const QByteArray &folder, QByteArrayList &out)
{
    forEachName(folder, [&](const QByteArray &name) {
        const QByteArray path = folder + name;
        struct stat st;
        if (::lstat(path.constData(), &st) != 0)
            return;
        if (S_ISDIR(st.st_mode))
            walk(path + '/', out);
        else if (S_ISREG(st.st_mode))
            out << path;
    });
}

} // namespace

TreeFixture::TreeFixture(const QByteArrayList &paths)
{
    if (!m_dir.isValid())
        return;
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd))
        m_previous = cwd;
    m_root = QFile::encodeName(m_dir.path());
    // On failure m_valid stays false and no path is made, so nothing lands in the previous working
    // directory.
    if (::chdir(m_root.constData()) != 0)
        return;
    m_valid = true;
    for (const QByteArray &p : paths) {
        if (p.endsWith('/'))
            addFolder(p);
        else
            add(p);
    }
}

TreeFixture::~TreeFixture()
{
    if (!m_previous.isEmpty() && ::chdir(m_previous.constData()) != 0)
        qWarning("cannot go back to %s", m_previous.constData());
    // Let QTemporaryDir remove a tree whose folders a test made unreadable.
    const QByteArray root = m_root;
    // Each folder gets its mode back before it is read, since a locked one could not be listed to
    // reach those inside it.
    std::function<void(const QByteArray &)> unlock = [&](const QByteArray &folder) {
        ::chmod(folder.constData(), 0755);
        forEachName(folder, [&](const QByteArray &name) {
            struct stat st;
            const QByteArray path = folder + '/' + name;
            if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                unlock(path);
        });
    };
    if (!root.isEmpty()) {
        unlock(root);
        // QTemporaryDir cannot remove names that are not UTF-8.
        removeTree(root);
    }
}

void TreeFixture::add(const QByteArray &path, const QByteArray &contents)
{
    // For "a/b/c" this makes "a" and "a/b"; folders already there just make mkdir fail, which is
    // ignored.
    makeFolders(path);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        qWarning("cannot create %s", path.constData());
        return;
    }
    if (!contents.isEmpty() && ::write(fd, contents.constData(), size_t(contents.size())) < 0)
        qWarning("cannot write %s", path.constData());
    ::close(fd);
}

void TreeFixture::addFolder(const QByteArray &path)
{
    makeFolders(path.endsWith('/') ? path : path + '/');
}

void TreeFixture::remove(const QByteArray &path)
{
    // unlink refuses a folder, so rmdir is tried next; it removes only an empty one.
    if (::unlink(path.constData()) != 0)
        ::rmdir(path.constData());
}

QByteArrayList TreeFixture::files() const
{
    QByteArrayList out;
    walk(QByteArray(), out);
    std::sort(out.begin(), out.end());
    return out;
}

QByteArrayList TreeFixture::filesButBeats() const
{
    QByteArrayList out = files();
    // Matches anywhere in the path, so files inside a folder with ".beats" in its name are dropped
    // too.
    out.removeIf([](const QByteArray &f) { return f.contains(".beats"); });
    return out;
}

QByteArray TreeFixture::contents(const QByteArray &path) const
{
    // A file that cannot be read gives the same empty result as an empty one.
    return fileContents(path).value_or(QByteArray());
}
