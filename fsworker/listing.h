// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

namespace FsWorker {

// What an entry of a folder is, once links are followed.
enum class Kind : quint8 {
    Unknown, // the listing gave no type and nobody needed to know (never looked at)
    Folder,
    Regular,
    Other, // device, socket, fifo
    Gone, // a broken link, or gone since the listing
};

struct Entry
{
    QByteArray name; // as the kernel returned it
    Kind kind = Kind::Unknown;
};

// Which entries a read must know the kind of, where the listing gives none (a share without
// entry types, a symbolic link): the others keep Kind::Unknown and cost no call.
enum Need {
    NeedFolders = 1, // every entry not hidden: the tree's sub-folders
    NeedWavs = 2, // the names that end in ".wav": the music and variant lists
};

// One folder read once, its entries in the order of the file system.
struct Listing
{
    QByteArray folder; // as asked, ending with "/"
    int error = 0; // errno of a failed open or read; the entries are then those read before
    QList<Entry> entries;
};

// Reads folder (relative to at, a folder's descriptor or AT_FDCWD) and finds the kinds needs asks
// for, several at a time. When keepFd is given, the folder's descriptor is left open there (-1
// when it could not be opened), for reads of its sub-folders relative to it.
Listing readListing(int at, const QByteArray &name, const QByteArray &folder, int needs,
                    int *keepFd = nullptr);

// Whether an entry of that name falls under needs.
bool needed(const QByteArray &name, int needs);

// Runs work(i) for i in [0, count), at most `lanes` at a time, and returns once all are done.
void inParallel(int count, int lanes, const std::function<void(int)> &work);

} // namespace FsWorker
