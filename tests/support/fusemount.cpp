// SPDX-License-Identifier: GPL-3.0-or-later
#include "fusemount.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Runs bindfs as a child process and follows its mount by asking statfs for the file system type.
// The constructor either reaches m_mounted or leaves a reason in m_whyNot, and the probe and the
// unmounting both depend on m_mounted. The destructor unmounts first, because that is what makes
// the child end by itself.
constexpr long fuseMagic = 0x65735546;

} // namespace

bool onFuse(const QByteArray &path)
{
    struct statfs st;
    return ::statfs(path.constData(), &st) == 0 && st.f_type == fuseMagic;
}

FuseMount::FuseMount(const QByteArray &source, const QByteArray &mountPoint)
    : m_mountPoint(mountPoint)
{
    const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
    if (bindfs.isEmpty()) {
        m_whyNot = "bindfs is not installed";
        return;
    }
    if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
        m_whyNot = "there is no /dev/fuse";
        return;
    }
    // In the foreground, so that the process is ours to wait for.
    m_bindfs.setProcessChannelMode(QProcess::MergedChannels);
    m_bindfs.start(
        bindfs, {QStringLiteral("-f"), QFile::decodeName(source), QFile::decodeName(mountPoint)});
    if (!m_bindfs.waitForStarted(10000)) {
        m_whyNot = "bindfs did not start";
        return;
    }
    // A readiness wait, not a timing claim: give up after a generous while.
    QElapsedTimer waited;
    waited.start();
    // Before the mount comes up, statfs answers for the folder underneath, so mountPoint must not
    // already lie on a FUSE file system. An early exit of bindfs ends the wait without using up
    // the 10 s.
    while (!onFuse(mountPoint)) {
        if (m_bindfs.state() != QProcess::Running || waited.elapsed() > 10000) {
            m_bindfs.kill();
            m_bindfs.waitForFinished(10000);
            // Read after the process has ended, so that its whole message is there; the merged
            // channels bring in standard error.
            m_whyNot = "bindfs could not mount: " + m_bindfs.readAll().trimmed();
            return;
        }
        QThread::msleep(5);
    }
    m_mounted = true;
}

bool FuseMount::refusesNoReplace() const
{
    if (!m_mounted)
        return false;
    const QByteArray from = m_mountPoint + "/.probe", to = m_mountPoint + "/.probe2";
    const int fd = ::open(from.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    // errno is read right after the rename, before another call can change it. Another error, such
    // as EEXIST, does not count as a refusal. Both names are unlinked because the file is under
    // the second one if the rename worked.
    const bool refused =
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0
        && errno == EINVAL;
    ::unlink(from.constData());
    ::unlink(to.constData());
    return refused;
}

FuseMount::~FuseMount()
{
    // A direct unmount needs privileges; fusermount is the way for an ordinary user.
    if (m_mounted && ::umount2(m_mountPoint.constData(), 0) != 0)
        QProcess::execute(QStringLiteral("fusermount"),
                          {QStringLiteral("-u"), QFile::decodeName(m_mountPoint)});
    if (m_bindfs.state() != QProcess::NotRunning && !m_bindfs.waitForFinished(10000)) {
        m_bindfs.kill();
        m_bindfs.waitForFinished(10000);
    }
}
