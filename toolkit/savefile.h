// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace Toolkit {

// Writes bytes as the file at path, so that a process killed at any moment leaves the old file
// or the new one, whole: a hidden temporary file in the same folder, flushed to the disk, then
// renamed over the file. The previous version is kept beside it as path + "~", which replaces
// only a backup that this writer made itself; any other file of that name is left alone, and
// the save is refused. A new file is renamed into place without ever replacing what appeared
// there meanwhile. Returns an empty string on success, else a French message naming the file
// and the cause; nothing has changed then.
QString saveWithBackup(const QByteArray &path, const QByteArray &bytes);

inline QByteArray backupPath(const QByteArray &path)
{
    return path + '~';
}

// The moments of a save, in order, at which a test may stop it.
enum class SaveStep {
    TemporaryCreated, // the temporary file exists, empty
    HalfWritten, // half of the bytes are in it
    Written, // all of them
    Flushed, // on the disk
    BackupKept, // the previous version is the backup too
    Replaced, // the new file is in place
};
// Called at each step (nothing by default). A test hook may throw, which the save lets through
// after taking its temporary files away, or end the process there.
void setSaveStepHookForTests(std::function<void(SaveStep)> hook);

} // namespace Toolkit
