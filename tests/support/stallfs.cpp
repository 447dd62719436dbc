// SPDX-License-Identifier: GPL-3.0-or-later
#include "stallfs.h"

#include "fusemount.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/mount.h>
#include <sys/vfs.h>

// Runs the helper file system as a child process and drives it through its standard input and
// output. The constructor starts it and polls until the mount point is on FUSE; after that tell()
// carries every command, one line out and one answer line back, and the destructor frees waiting
// calls before it unmounts. Where a step of the constructor fails, m_whyNot gets the reason and
// m_mounted stays false. Answers carry no mark of their command: they pair up by order alone.
StallFs::StallFs(const QByteArray &source, const QByteArray &mountPoint)
    : m_mountPoint(mountPoint)
{
#ifndef VELMARO_STALLFS
    m_whyNot = "the test file system was not built (no libfuse3 development files)";
    return;
#else
    if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
        m_whyNot = "there is no /dev/fuse";
        return;
    }
    // Keeps error output out of the answer lines that tell() reads, and apart for the message
    // built when mounting fails.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(VELMARO_STALLFS),
                    {QFile::decodeName(source), QFile::decodeName(mountPoint)});
    if (!m_process.waitForStarted(10000)) {
        m_whyNot = "the test file system did not start";
        return;
    }
    // A readiness wait, not a timing claim: give up after a generous while.
    QElapsedTimer waited;
    waited.start();
    while (!onFuse(mountPoint)) {
        if (m_process.state() != QProcess::Running || waited.elapsed() > 10000) {
            m_process.kill();
            m_process.waitForFinished(10000);
            m_whyNot = "the test file system could not mount: "
                + m_process.readAllStandardError().trimmed();
            return;
        }
        QThread::msleep(5);
    }
    m_mounted = true;
#endif
}

StallFs::~StallFs()
{
    if (m_process.state() == QProcess::Running) {
        tell("go");
        tell("fail 0");
    }
    // Lazily: a call still in the kernel does not hold the unmount.
    if (m_mounted)
        ::umount2(m_mountPoint.constData(), MNT_DETACH);
    // End of input ends the helper's command loop, which also lifts a stall.
    m_process.closeWriteChannel();
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QByteArray StallFs::tell(const QByteArray &command)
{
    m_process.write(command + '\n');
    m_process.waitForBytesWritten(5000);
    // Its answer, so that the command has taken effect when this returns.
    QElapsedTimer waited;
    waited.start();
    // The answer may already be buffered, so that is asked before waiting. Slices of 100 ms let
    // the loop notice an ended process or the 5 s limit.
    while (!m_process.canReadLine() && waited.elapsed() < 5000
           && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(100);
    return m_process.readLine().trimmed();
}

void StallFs::delay(int ms)
{
    tell("delay " + QByteArray::number(ms));
}

void StallFs::stall()
{
    tell("stall");
}

void StallFs::release()
{
    tell("go");
}

void StallFs::giveTypes(bool on)
{
    tell(on ? "types 1" : "types 0");
}

long StallFs::calls()
{
    // An empty answer converts to 0.
    return tell("calls").toLong();
}

QByteArray StallFs::callKinds()
{
    return tell("kinds");
}

void StallFs::fail(int error)
{
    tell("fail " + QByteArray::number(error));
}
