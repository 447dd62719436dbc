// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>

// A folder shown at a mount point through a FUSE file system of the tests' own
// (support/stallfs/stallfs.cpp) that can be told, while it runs, to delay, stall or fail the
// calls made to it: a network share that is slow, stops answering, or goes. Every read reaches
// it (no page cache in between). isMounted() is false where FUSE is not there or mounting is not
// allowed (whyNot() says why), and the test then skips. Both paths should be absolute.
class StallFs
{
public:
    StallFs(const QByteArray &source, const QByteArray &mountPoint);
    ~StallFs(); // lets every call go, unmounts, and waits for the file system to end
    StallFs(const StallFs &) = delete;
    StallFs &operator=(const StallFs &) = delete;

    bool isMounted() const { return m_mounted; }
    QByteArray whyNot() const { return m_whyNot; }

    // Each returns once the file system has taken it.
    void delay(int ms);
    void stall(); // every call from now on waits until release()
    void release();
    void fail(int error); // every read (file or folder) fails with this errno; 0: they work again
    void giveTypes(bool on); // whether listings give the entries' types (off: DT_UNKNOWN)
    // The calls that reached the file system since it was mounted (each delayed or stalled).
    long calls();
    // The same by kind, as "getattr N readdir N open N read N rename N".
    QByteArray callKinds();

private:
    // Its answer line.
    QByteArray tell(const QByteArray &command);

    QProcess m_process;
    QByteArray m_mountPoint;
    QByteArray m_whyNot;
    bool m_mounted = false;
};
