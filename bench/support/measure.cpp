// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The timer starts at the first call and is shared by all later ones, so times from nowMs() have
// meaning only relative to each other within this process.
QElapsedTimer &wall()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

// Adds user and system time: 1 s and 0 s with 300000 and 200000 µs give 1000 + 500 = 1500 ms.
double msOf(const rusage &u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

long rssOf(const QString &statusFile)
{
    QFile f(statusFile);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:  5120 kB" gives 5120. Without such a line the result is -1.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

double nowMs()
{
    return double(wall().nsecsElapsed()) / 1e6;
}

void spin(double ms, const std::function<void()> &step)
{
    const double end = nowMs() + ms;
    while (nowMs() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (step)
            step();
        // The sleep keeps the loop from taking a whole processor, which would show in the CPU time
        // measured.
        QThread::msleep(2);
    }
}

bool spinUntil(double timeoutMs, const std::function<bool()> &done)
{
    const double end = nowMs() + timeoutMs;
    // The condition is tested before the deadline, so it is asked at least once and still counts
    // if it came true during the last sleep.
    while (!done()) {
        if (nowMs() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Takes the nearest rank without interpolating: for p = 0.5, four values give index int(0.5 *
    // 3 + 0.5) = 2, the upper of the middle two. The min() keeps a p above 1 on the last value.
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

std::string listed(const std::vector<double> &values)
{
    std::string out;
    for (const double v : values) {
        char one[32];
        std::snprintf(one, sizeof one, out.empty() ? "%.1f" : " %.1f", v);
        out += one;
    }
    return out;
}

double ownCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return msOf(u);
}

// Counts only children that have ended and been waited for, so a caller takes the difference
// around its waitpid().
double childrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return msOf(u);
}

long ownWakeups()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Voluntary context switches stand in for wake-ups: each is a time the process gave up the
    // processor to wait.
    return u.ru_nvcsw;
}

long childrenWakeups()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_nvcsw;
}

double processCpuMs(int pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The command name is in parentheses and may hold blanks: count fields after the last ")".
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // The first entry here is field 3 of the line, so fields 14 and 15 are at 11 and 12, and 13
    // entries are needed.
    if (fields.size() < 13)
        return -1;
    // utime and stime are fields 14 and 15 of the line, in clock ticks, summed over all threads.
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

long processRssKb(int pid)
{
    return rssOf(QStringLiteral("/proc/%1/status").arg(pid));
}

long ownRssKb()
{
    return rssOf(QStringLiteral("/proc/self/status"));
}
