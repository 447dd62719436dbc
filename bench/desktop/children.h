// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <sys/types.h>

// The processes this benchmark starts, each ended by its pid: by end(), or all of them when the
// run's time bound strikes (see boundRun).

struct Spawn
{
    QByteArrayList argv;
    QByteArrayList environment; // "NAME=value" set on top of this process's environment
    QByteArray directory; // working directory; empty: this one
    QByteArray log; // file that takes stdout and stderr; empty: /dev/null
    int keepFd = -1; // a descriptor the child inherits (Xvfb's -displayfd)
};

// Starts a child; returns its pid, or -1.
pid_t spawn(const Spawn &what);

// Ends a child: SIGTERM, then SIGKILL after graceMs; reaps it. Returns its wait status.
int end(pid_t pid, int graceMs = 3000);

// Whether the child still runs (it is reaped when it has exited).
bool running(pid_t pid);

// After seconds the whole run stops: every child still listed is killed and the process exits
// with status 2. SIGTERM and SIGINT do the same at once.
void boundRun(int seconds);
