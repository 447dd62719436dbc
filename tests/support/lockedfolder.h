// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Keeps a folder from being changed while it lives, also for root, whom permission bits do not
// stop: ReadOnly takes the write bits away and, as root, sets the file system's immutable flag;
// AppendOnly (root only) sets the append-only flag, with which entries can be made but not
// removed. isLocked() is false where the file system has no such flags; the test then skips.
class LockedFolder
{
public:
    enum Mode { ReadOnly, AppendOnly };

    LockedFolder(const QByteArray &path, Mode mode);
    ~LockedFolder();
    LockedFolder(const LockedFolder &) = delete;
    LockedFolder &operator=(const LockedFolder &) = delete;

    bool isLocked() const { return m_locked; }

private:
    QByteArray m_path;
    int m_oldFlags = 0;
    bool m_flagsSet = false;
    bool m_modeSet = false;
    bool m_locked = false;
};
