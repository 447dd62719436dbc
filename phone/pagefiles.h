// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>

namespace Phone {

// The page's own files, compiled into the program and read once: no path from a request ever
// reaches the file system.
class PageFiles
{
public:
    struct File
    {
        QByteArray data;
        const char *type = nullptr;
    };
    PageFiles();
    // A file by its path ("/page.css"); which ones are served, and to whom, the routes say.
    const File *find(const QByteArray &path) const;
    // The remote for a paired phone, else the pairing page.
    const File *page(bool paired) const;

private:
    QHash<QByteArray, File> m_files;
};

} // namespace Phone
