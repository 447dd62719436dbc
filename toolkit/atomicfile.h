// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace Toolkit {

// A file that appears under its final name whole or not at all: it is written under a hidden
// name in its target folder, flushed to the disk, then renamed into place (refusing to replace
// anything, or over the file it replaces), and the folder is flushed so that the name lasts.
// Destroyed before it was placed, or after a failed step, it takes its temporary file away.
// While it is written, the temporary file is held against the sweep of temporaries.h; name it
// with that file's prefix and suffix for the sweep to remove it after a killed process. Every
// step returns false with errno when it fails.
class AtomicFile
{
public:
    explicit AtomicFile(QByteArray target);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Makes the temporary file, new and empty, as folder + prefix + a random word + suffix.
    bool create(const QByteArray &prefix, const QByteArray &suffix, mode_t mode = 0666);
    // Makes the temporary file a second name of existing, which must be in the same folder.
    bool createLink(const QByteArray &existing, const QByteArray &prefix, const QByteArray &suffix);
    // Writes all of data (a short write counts as a full disk).
    bool write(const char *data, qsizetype size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes the temporary file to the disk and closes it.
    bool flush();
    // Gives the temporary file its final name, never replacing an entry of that name.
    bool placeNew();
    // Gives the temporary file its final name, replacing the file there in one step.
    bool placeOver();

    int fd() const { return m_fd; }
    QByteArray target() const { return m_target; }
    QByteArray folder() const { return m_folder; }
    // Empty before create() and once the file is in place.
    QByteArray temporary() const { return m_temporary; }

private:
    bool placed(bool renamed);
    void discard();

    QByteArray m_target;
    QByteArray m_folder;
    QByteArray m_temporary;
    int m_fd = -1;
    int m_lock = -1; // holds the temporary file's lock (temporaries.h) until it is placed
};

// The folder part of path, ending in "/" ("./" for a bare name).
QByteArray folderOf(const QByteArray &path);

// Makes a new file in folder named prefix + a random word + suffix; its descriptor, with the
// name in path, or -1 with errno.
int createHiddenFile(const QByteArray &folder, const QByteArray &prefix, const QByteArray &suffix,
                     mode_t mode, QByteArray &path);

// Writes all of data to fd, going on after a signal; false with errno when it cannot (a write
// that takes nothing counts as a full disk).
bool writeAll(int fd, const char *data, qsizetype size);

// Flushes folder's entries to the disk, so that a rename in it lasts.
void flushFolder(const QByteArray &folder);

} // namespace Toolkit
