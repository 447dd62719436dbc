// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failure.h"

#include <toolkit/atomicfile.h>

#include <QByteArray>

namespace Render {

// A file that appears under its final name complete or not at all. It is written under a
// hidden name in its target folder (".velmaro-…": a name the listing never shows), held locked
// while it is written, flushed to the disk, then given its final name by the no-replace rename:
// a file of that name is never replaced. Destroyed before it is placed, or after a failed
// step, it leaves nothing behind; a process killed meanwhile leaves its hidden file, which the
// next NewFile in that folder removes (its lock went with the process: toolkit/temporaries.h).
class NewFile
{
public:
    explicit NewFile(QByteArray target);

    // Makes the hidden file, after removing the stale ones of the folder.
    Failure open();
    int fd() const { return m_file.fd(); }
    // Writes all of data, or says why not.
    Failure write(const char *data, qsizetype size);
    // Flushes, closes and renames; the folder is flushed too, so that the name lasts.
    Failure commit();
    // commit() in two steps: the file on the disk, then under its name.
    Failure flush();
    Failure place();
    // A failure of errno error while writing, as the caller reports it.
    Failure writeFailure(int error) const;

    QByteArray target() const { return m_file.target(); }
    QByteArray temporary() const { return m_file.temporary(); }

private:
    Toolkit::AtomicFile m_file;
};

// Opens a hidden scratch file in folder that vanishes when closed (or when the process dies).
// Returns -1, with errno, when none can be made.
int openScratch(const QByteArray &folder);

} // namespace Render
