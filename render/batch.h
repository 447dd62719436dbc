// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failure.h"
#include "jobs.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Render {

// How far a batch has come, as the window and the command line show it.
struct Progress
{
    double fraction = 0; // of the whole batch, 0..1
    double secondsLeft = -1; // an estimate; -1 until there is enough to go by
    int running = 0; // jobs at work
    int finished = 0; // jobs ended, whatever their outcome
    int total = 0;
};

// A time left as minutes and seconds, "2:05".
QByteArray minutesAndSeconds(double seconds);

// Renders variants and imports files, several at once but never more than one per core (each
// variant already keeps a core busy), each cancellable at any time. The callbacks are called
// from the worker threads: onProgress at most every ProgressInterval ms and once at the end of
// each job, onFinished once per job, after its file is in place (or not, with the reason).
class Batch
{
public:
    static constexpr int ProgressInterval = 100;

    using ProgressCallback = std::function<void(const Progress &)>;
    using FinishedCallback = std::function<void(int job, const Failure &outcome)>;

    Batch(ProgressCallback onProgress, FinishedCallback onFinished, int workers = 0);
    ~Batch(); // cancels what is left and waits
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    // Jobs are numbered from 0 in the order they are added; they start with start().
    int addVariant(const QByteArray &source, const QByteArray &target, int percent);
    int addImport(const QByteArray &source, const QByteArray &target);
    void start();

    void cancel(int job);
    void cancelAll();
    // True once every job has ended; waits at most timeoutMs (-1: as long as it takes).
    bool wait(int timeoutMs = -1);

private:
    struct Job
    {
        std::function<Failure(const std::atomic<bool> &, const ProgressFunction &)> work;
        std::atomic<bool> cancelled{false};
        std::atomic<double> fraction{0};
    };
    void runWorker();
    void report(bool force);

    ProgressCallback m_onProgress;
    FinishedCallback m_onFinished;
    int m_workers;
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    size_t m_next = 0;
    int m_running = 0;
    int m_finished = 0;
    int m_told = 0; // jobs whose onFinished has returned
    QElapsedTimer m_clock;
    qint64 m_lastReport = -1;
};

} // namespace Render
