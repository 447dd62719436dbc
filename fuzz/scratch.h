// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>

// A private folder for one fuzzing process, made below $TMPDIR (else /tmp) on the first call
// and removed, with what it holds, when the process exits. Its path ends with "/". Whatever a
// target writes or renames stays inside it.
QByteArray scratchFolder();

// Removes everything inside a folder below the scratch folder, so that each input starts from
// an empty folder. Names are byte strings, as the kernel returns them.
void emptyFolder(const QByteArray &folder);

// The names in a folder, "." and ".." left out, read straight from the kernel.
QByteArrayList folderEntries(const QByteArray &folder);

// Writes a whole file, replacing it; false when the system refuses.
bool writeWholeFile(const QByteArray &path, const QByteArray &contents);

// Reads a whole file; a null array when it cannot be read.
QByteArray readWholeFile(const QByteArray &path);
