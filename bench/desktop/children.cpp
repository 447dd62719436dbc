// SPDX-License-Identifier: GPL-3.0-or-later
#include "children.h"

#include <QThread>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A fixed table that a signal handler may read.
constexpr int MaxChildren = 64;
// Zero marks a free slot. The type is one that a signal handler can read whole while the main code
// writes it.
volatile sig_atomic_t g_children[MaxChildren];

void remember(pid_t pid)
{
    for (auto &slot : g_children)
        if (slot == 0) {
            slot = pid;
            return;
        }
}

void forget(pid_t pid)
{
    for (auto &slot : g_children)
        if (slot == pid)
            slot = 0;
}

void killAllAndExit(int)
{
    // Only a positive value may reach kill(): 0 would signal this process's own group.
    for (auto &slot : g_children)
        if (slot > 0)
            ::kill(pid_t(slot), SIGKILL);
    static const char message[] =
        "bench_desktop: stopped (time bound or signal); children killed\n";
    // write() and _exit() may be called from a signal handler; stdio and exit() may not.
    [[maybe_unused]] const ssize_t n = ::write(2, message, sizeof message - 1);
    ::_exit(2);
}

} // namespace

pid_t spawn(const Spawn &what)
{
    // These copies own the bytes that argv's pointers refer to, so args must stay unchanged until
    // execvp().
    std::vector<QByteArray> args(what.argv.begin(), what.argv.end());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> env(what.environment.begin(), what.environment.end());
    const QByteArray log = what.log.isEmpty() ? QByteArray("/dev/null") : what.log;

    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // putenv() keeps the pointer and makes no copy, so env has to live until execvp() replaces
        // the process.
        for (QByteArray &e : env)
            ::putenv(e.data());
        if (!what.directory.isEmpty() && ::chdir(what.directory.constData()) != 0)
            ::_exit(126);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // Without this the child would inherit the parent's other descriptors, such as pipe ends.
        // With keepFd at -1 nothing above 2 is kept.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != what.keepFd)
                ::close(fd);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    remember(pid);
    return pid;
}

bool running(pid_t pid)
{
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == 0)
        return true;
    // Once the child is reaped its pid can be given to another process, so the handler must no
    // longer find it.
    forget(pid);
    return false;
}

int end(pid_t pid, int graceMs)
{
    // Covers a failed spawn(): kill() with -1 would signal every process this user may signal.
    if (pid <= 0)
        return 0;
    int status = 0;
    ::kill(pid, SIGTERM);
    for (int waited = 0; waited < graceMs; waited += 5) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // A negative result means there is nothing left to wait for, for instance because
        // running() has reaped the child; the status returned is then 0.
        if (r == pid || r < 0) {
            forget(pid);
            return status;
        }
        QThread::msleep(5);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    forget(pid);
    return status;
}

void boundRun(int seconds)
{
    // The handlers go in before the alarm is set, as SIGALRM by default ends the process and would
    // leave the children running.
    std::signal(SIGALRM, killAllAndExit);
    std::signal(SIGTERM, killAllAndExit);
    std::signal(SIGINT, killAllAndExit);
    ::alarm(unsigned(seconds));
}
