// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagefiles.h"

#include <QFile>

// Loads a fixed set of compiled-in files into a hash when the object is built, then answers
// lookups from memory. Q_INIT_RESOURCE has to stand outside any namespace, and it runs before the
// first file is opened.
static void initPage()
{
    Q_INIT_RESOURCE(phonepage);
}

namespace Phone {

namespace {

struct Entry
{
    const char *path;
    const char *type;
};

const Entry Entries[] = {
    {"/pair.html", "text/html; charset=utf-8"},
    {"/remote.html", "text/html; charset=utf-8"},
    {"/page.css", "text/css; charset=utf-8"},
    {"/pair.js", "text/javascript; charset=utf-8"},
    {"/remote.js", "text/javascript; charset=utf-8"},
};

} // namespace

PageFiles::PageFiles()
{
    initPage();
    for (const Entry &e : Entries) {
        QFile file(QStringLiteral(":/phone") + QLatin1String(e.path));
        // A file that does not open is left out, so a later lookup of it gives nullptr.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        m_files.insert(e.path, {file.readAll(), e.type});
    }
}

// The pointer goes into m_files, which nothing changes after the constructor; it lives as long as
// this object.
const PageFiles::File *PageFiles::find(const QByteArray &path) const
{
    auto it = m_files.constFind(path);
    return it == m_files.constEnd() ? nullptr : &*it;
}

const PageFiles::File *PageFiles::page(bool paired) const
{
    auto it = m_files.constFind(paired ? "/remote.html" : "/pair.html");
    return it == m_files.constEnd() ? nullptr : &*it;
}

} // namespace Phone
