// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

// Clocks and small statistics shared by the benchmarks.

// Milliseconds on a monotonic clock that starts with the process.
double nowMs();

// Runs the event loop for ms, calling step (when given) every few milliseconds.
void spin(double ms, const std::function<void()> &step = {});
// Runs the event loop until done() holds, checked every few milliseconds, at most timeoutMs;
// whether it held.
bool spinUntil(double timeoutMs, const std::function<bool()> &done);

// The p-th fraction (0..1) of the values, nearest rank; 0 for none.
double percentile(std::vector<double> values, double p);

// The values in the order taken, one decimal each, for the benchmark's own report.
std::string listed(const std::vector<double> &values);

// CPU time (user + system) in ms of this process (all its threads), or of its waited-for
// children, as getrusage() counts it.
double ownCpuMs();
double childrenCpuMs();
// Voluntary context switches (each a sleep that ended: a wakeup), of this process's threads or of
// its waited-for children.
long ownWakeups();
long childrenWakeups();

// The values in the order taken, one decimal each, for the benchmark's own report.
std::string listed(const std::vector<double> &values);

// CPU time (user + system, all threads) in ms and resident memory in KB of another process, read
// from /proc; -1 when the process is gone.
double processCpuMs(int pid);
long processRssKb(int pid);
long ownRssKb();
