// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>

// Whether a FUSE file system is mounted at path (its mount has come up).
bool onFuse(const QByteArray &path);

// A folder mounted onto another through bindfs, a FUSE file system. bindfs as Debian builds it
// (on libfuse 2) refuses renameat2's RENAME_NOREPLACE with EINVAL, as NFS and CIFS do, which
// makes it a real file system on which to try the program's other way of renaming. isMounted()
// is false when bindfs is not installed or mounting is not allowed here; the test then skips,
// saying why. Both paths should be absolute.
class FuseMount
{
public:
    FuseMount(const QByteArray &source, const QByteArray &mountPoint);
    ~FuseMount(); // unmounts, and waits for bindfs to end
    FuseMount(const FuseMount &) = delete;
    FuseMount &operator=(const FuseMount &) = delete;

    bool isMounted() const { return m_mounted; }
    // Whether a no-replace rename of a fresh file inside the mount fails with EINVAL, as
    // described above.
    bool refusesNoReplace() const;
    QByteArray whyNot() const { return m_whyNot; }

private:
    QProcess m_bindfs;
    QByteArray m_mountPoint;
    QByteArray m_whyNot;
    bool m_mounted = false;
};
