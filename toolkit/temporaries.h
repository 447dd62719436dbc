// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace Toolkit {

// The hidden files that the program writes before giving them their final name (the renderer's
// new files, the cue writer's saves and backups) are all named ".velmaro-" + a word + ".part"
// and held locked by their writer until they are in place or removed. A process killed
// meanwhile leaves its file behind, unlocked: the next writer in that folder removes it.

inline constexpr char TemporaryPrefix[] = ".velmaro-";
inline constexpr char TemporarySuffix[] = ".part";

// Whether a file name is one of those hidden files.
bool isTemporaryName(const QByteArray &name);

// Removes the hidden files above that folder holds and that no process holds any more: a lock
// taken on one means that its writer has gone. One younger than a few seconds is left alone even
// when unlocked, since its writer may be between making and locking it, or on a file system
// without locks.
void removeStaleTemporaries(const QByteArray &folder);

// Takes the lock that tells the sweep above a file is being written (fd open on it); false
// where the file system has no locks, or another process holds one on it.
bool holdTemporary(int fd);

} // namespace Toolkit
