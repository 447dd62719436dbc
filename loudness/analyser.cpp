// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyser.h"

#include <QMetaObject>

#include <algorithm>

namespace Loudness {

// The thread starts running here, inside the initialiser list. m_thread is declared last in the
// class, so the mutex, the queue and the flags that run() uses exist before it starts.
Analyser::Analyser(QObject *parent)
    : QObject(parent)
    , m_thread([this] { run(); })
{
}

Analyser::~Analyser()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
        m_cancelCurrent = true;
    }
    // The lock is released before the join, because run() must take the mutex again to see
    // m_stopping and return.
    m_wake.notify_all();
    m_thread.join();
}

void Analyser::request(const QByteArray &wav)
{
    {
        std::lock_guard lock(m_mutex);
        if ((m_working && m_current == wav)
            || std::find(m_queue.begin(), m_queue.end(), wav) != m_queue.end())
            return;
        m_queue.push_back(wav);
    }
    m_wake.notify_all();
}

void Analyser::cancel(const QByteArray &wav)
{
    std::lock_guard lock(m_mutex);
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), wav), m_queue.end());
    // run() changes m_current and resets the flag under this same mutex, so the flag cannot hit
    // the music that comes next.
    if (m_working && m_current == wav)
        m_cancelCurrent = true;
}

void Analyser::cancelAll()
{
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    if (m_working)
        m_cancelCurrent = true;
}

bool Analyser::isBusy() const
{
    std::lock_guard lock(m_mutex);
    return m_working || !m_queue.empty();
}

void Analyser::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        // A copy, since pop_front() destroys the element.
        const QByteArray wav = m_queue.front();
        m_queue.pop_front();
        m_current = wav;
        m_working = true;
        m_cancelCurrent = false;
        // Measuring without the lock lets request(), cancel() and isBusy() return at once
        // meanwhile.
        lock.unlock();

        const Outcome outcome = loudnessOf(wav, m_cancelCurrent);

        lock.lock();
        // A cancel that came after the measurement ended still means "tell nothing".
        if (!m_cancelCurrent && outcome.failure.problem != Problem::Cancelled) {
            // Queued to the analyser's thread; dropped there if the analyser is gone by then.
            QMetaObject::invokeMethod(
                this, [this, wav, outcome] { emit finished(wav, outcome); }, Qt::QueuedConnection);
        }
        // isBusy() can turn false before the queued finished() has been delivered.
        m_working = false;
        m_current.clear();
    }
}

} // namespace Loudness
