// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace Toolkit {

// Renames from to to, but never over an existing entry and never removing one: when to exists
// (a file, a folder or even a broken link), when from does not, or when the system refuses, it
// returns false and nothing has changed. Where the file system does not offer a rename that
// refuses to replace, the file is linked under the new name and then unlinked under the old
// one; a file system without hard links cannot rename that way, and the rename fails.
bool renameNoReplace(const QByteArray &from, const QByteArray &to);

// Makes renameNoReplace always take the link-then-unlink way, as on a file system that refuses
// the no-replace rename, so that tests can exercise it anywhere.
void forceRenameFallbackForTests(bool force);

} // namespace Toolkit
