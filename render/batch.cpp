// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch.h"

#include <cmath>

namespace Render {

QByteArray minutesAndSeconds(double seconds)
{
    const long whole = std::max(0L, std::lround(seconds));
    return QByteArray::number(whole / 60) + ':'
        + QByteArray::number(whole % 60).rightJustified(2, '0');
}

Batch::Batch(ProgressCallback onProgress, FinishedCallback onFinished, int workers)
    : m_onProgress(std::move(onProgress))
    , m_onFinished(std::move(onFinished))
    , m_workers(workers > 0 ? workers : int(qMax(1u, std::thread::hardware_concurrency())))
{
}

Batch::~Batch()
{
    cancelAll();
    for (std::thread &t : m_threads)
        t.join();
}

int Batch::addVariant(const QByteArray &source, const QByteArray &target, int percent)
{
    auto job = std::make_unique<Job>();
    job->work = [source, target, percent](const std::atomic<bool> &cancel,
                                          const ProgressFunction &progress) {
        return renderVariant(source, target, percent, cancel, progress);
    };
    m_jobs.push_back(std::move(job));
    return int(m_jobs.size()) - 1;
}

int Batch::addImport(const QByteArray &source, const QByteArray &target)
{
    auto job = std::make_unique<Job>();
    job->work = [source, target](const std::atomic<bool> &cancel,
                                 const ProgressFunction &progress) {
        return importFile(source, target, cancel, progress);
    };
    m_jobs.push_back(std::move(job));
    return int(m_jobs.size()) - 1;
}

void Batch::start()
{
    m_clock.start();
    const int threads = qMin(m_workers, int(m_jobs.size()));
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { runWorker(); });
    if (m_jobs.empty())
        report(true);
}

void Batch::cancel(int job)
{
    if (job >= 0 && size_t(job) < m_jobs.size())
        m_jobs[size_t(job)]->cancelled = true;
}

void Batch::cancelAll()
{
    for (auto &job : m_jobs)
        job->cancelled = true;
}

bool Batch::wait(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    auto allEnded = [this] { return size_t(m_told) == m_jobs.size(); };
    if (timeoutMs < 0) {
        m_ended.wait(lock, allEnded);
        return true;
    }
    return m_ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), allEnded);
}

void Batch::runWorker()
{
    for (;;) {
        Job *job;
        int index;
        {
            std::lock_guard lock(m_mutex);
            if (m_next >= m_jobs.size())
                return;
            index = int(m_next++);
            job = m_jobs[size_t(index)].get();
            ++m_running;
        }
        const Failure outcome = job->cancelled
            ? Failure::of(Problem::Cancelled, QByteArray())
            : job->work(job->cancelled, [this, job](double fraction) {
                  job->fraction = fraction;
                  report(false);
              });
        job->fraction = 1.0;
        {
            std::lock_guard lock(m_mutex);
            --m_running;
            ++m_finished;
        }
        report(true);
        if (m_onFinished)
            m_onFinished(index, outcome);
        {
            // Counted as ended only after its callback, so that wait() returns after them all.
            std::lock_guard lock(m_mutex);
            ++m_told;
            m_ended.notify_all();
        }
    }
}

void Batch::report(bool force)
{
    Progress p;
    {
        std::lock_guard lock(m_mutex);
        const qint64 now = m_clock.elapsed();
        if (!force && m_lastReport >= 0 && now - m_lastReport < ProgressInterval)
            return;
        m_lastReport = now;
        double sum = 0;
        for (const auto &job : m_jobs)
            sum += job->fraction.load();
        p.total = int(m_jobs.size());
        p.fraction = p.total ? sum / p.total : 1.0;
        p.running = m_running;
        p.finished = m_finished;
        // Too little done gives a wild estimate: wait for a few percent.
        if (p.fraction >= 0.02 && now > 0)
            p.secondsLeft = now / 1000.0 * (1 - p.fraction) / p.fraction;
        if (p.fraction >= 1.0)
            p.secondsLeft = 0;
        if (m_onProgress)
            m_onProgress(p);
    }
}

} // namespace Render
