// SPDX-License-Identifier: GPL-3.0-or-later
#include "asker.h"

#include "failure.h"

#include "toolkit/guard.h"

#include <cerrno>

namespace FsWorker {

Asker::Asker(QObject *parent)
    : QObject(parent)
{
    m_busyAfter.setSingleShot(true);
    m_busyAfter.setInterval(BusyAfterMs);
    m_giveUp.setSingleShot(true);
    m_giveUp.setInterval(GiveUpMs);
    connect(&m_worker, &Worker::answered, this, &Asker::answered);
    connect(&m_busyAfter, &QTimer::timeout, this, [this] {
        m_busy = true;
        Q_EMIT busy(true);
    });
    connect(&m_giveUp, &QTimer::timeout, this, [this] {
        const QByteArray folder = m_folder;
        stopWaiting();
        Q_EMIT failed(failureText(folder, ETIMEDOUT));
    });
}

Asker::~Asker()
{
    if (m_busy)
        Q_EMIT busy(false);
}

void Asker::ask(const Action &action, Apply apply)
{
    std::shared_ptr<Job> job = m_worker.post(action);
    if (job->waitFor(WaitMs)) {
        stopWaiting();
        finish(job->answer(), apply);
        return;
    }
    stopWaiting();
    m_pending = std::move(job);
    m_apply = std::move(apply);
    m_action = action;
    m_folder = folderOf(action);
    if (!m_busyAfter.isActive() && !m_busy)
        m_busyAfter.start();
    m_giveUp.start();
}

Answer Asker::askNow(const Action &action)
{
    std::shared_ptr<Job> job = m_worker.post(action);
    if (job->waitFor(m_giveUp.interval()))
        return job->answer();
    Answer late;
    late.error = ETIMEDOUT;
    late.failedFolder = folderOf(action);
    return late;
}

QByteArray Asker::folderOf(const Action &action)
{
    if (!action.folder.isEmpty())
        return action.folder;
    for (const QByteArray &path : {action.wav, action.play, action.cue, action.prepare})
        if (!path.isEmpty())
            return path.left(path.lastIndexOf('/') + 1);
    return {};
}

void Asker::cancel()
{
    stopWaiting();
}

void Asker::answered(std::uint64_t ticket)
{
    if (!m_pending || m_pending->ticket() != ticket)
        return; // superseded, given up, or applied already
    const std::shared_ptr<Job> job = m_pending;
    const Apply apply = std::move(m_apply);
    stopWaiting();
    // From the event loop, which carries no error: shown as a handler's would be.
    Toolkit::runGuarded([&] { finish(job->answer(), apply); });
}

void Asker::finish(const Answer &answer, const Apply &apply)
{
    apply(answer);
    if (answer.error && isTold(answer.error))
        Q_EMIT failed(failureText(answer.failedFolder, answer.error));
}

void Asker::stopWaiting()
{
    m_pending.reset();
    m_apply = nullptr;
    m_action = Action();
    m_folder.clear();
    m_busyAfter.stop();
    m_giveUp.stop();
    if (m_busy) {
        m_busy = false;
        Q_EMIT busy(false);
    }
}

} // namespace FsWorker
