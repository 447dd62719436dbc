// SPDX-License-Identifier: GPL-3.0-or-later
#include "asker.h"

#include "failure.h"

#include "toolkit/guard.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>

namespace FsWorker {

namespace {
// Waited since the window's loop last turned, in ns (the window's thread only).
qint64 waitedInPass = 0;
// True while a reset of waitedInPass is already queued, so that several waits in one pass queue a
// single timer.
bool passWatched = false;
} // namespace

Asker::Asker(QObject *parent)
    : Asker(std::make_shared<Worker>(), parent)
{
}

Asker::Asker(const Asker &sharing, QObject *parent)
    : Asker(sharing.m_worker, parent)
{
}

Asker::Asker(std::shared_ptr<Worker> worker, QObject *parent)
    : QObject(parent)
    , m_worker(std::move(worker))
{
    m_busyAfter.setSingleShot(true);
    m_busyAfter.setInterval(BusyAfterMs);
    m_giveUp.setSingleShot(true);
    m_giveUp.setInterval(GiveUpMs);
    // Askers sharing a worker are all told of each answer; answered() picks out its own by the
    // ticket.
    connect(m_worker.get(), &Worker::answered, this, &Asker::answered);
    connect(&m_busyAfter, &QTimer::timeout, this, [this] {
        m_busy = true;
        Q_EMIT busy(true);
    });
    connect(&m_giveUp, &QTimer::timeout, this, [this] {
        // Copied first, because drop() clears m_folder.
        const QByteArray folder = m_folder;
        drop();
        Q_EMIT failed(failureText(folder, ETIMEDOUT));
    });
}

// Takes back a busy pointer still showing; the pending action's dropped is not run here.
Asker::~Asker()
{
    if (m_busy)
        Q_EMIT busy(false);
}

int Asker::waitLeftMs()
{
    // After waits of 25 ms in this pass 15 are left; after 45 the result is 0, never negative.
    return int(std::max<qint64>(0, WaitMs - waitedInPass / 1000000));
}

void Asker::waited(qint64 ns)
{
    waitedInPass += ns;
    if (passWatched)
        return;
    passWatched = true;
    // Runs once the loop turns: the next handler has the whole share again.
    QTimer::singleShot(0, [] {
        waitedInPass = 0;
        passWatched = false;
    });
}

void Asker::ask(const Action &action, Apply apply, std::function<void()> dropped)
{
    // The older action's dropped runs before the new one is posted.
    drop();
    std::shared_ptr<Job> job = m_worker->post(action);
    QElapsedTimer waiting;
    waiting.start();
    const bool answered = job->waitFor(waitLeftMs());
    waited(waiting.nsecsElapsed());
    // Answered in time, nothing is stored and dropped is never called.
    if (answered) {
        finish(job->answer(), apply);
        return;
    }
    m_pending = std::move(job);
    m_apply = std::move(apply);
    m_dropped = std::move(dropped);
    m_action = action;
    m_folder = folderOf(action);
    if (!m_busyAfter.isActive() && !m_busy)
        m_busyAfter.start();
    m_giveUp.start();
}

// Blocks the calling thread without turning the event loop, and leaves the pending action and its
// timers alone.
Answer Asker::askNow(const Action &action)
{
    std::shared_ptr<Job> job = m_worker->post(action);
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
    // The first path that is set names the folder: "/m/a.wav" gives "/m/", a name without a slash
    // an empty one.
    for (const QByteArray &path : {action.wav, action.play, action.cue, action.prepare})
        if (!path.isEmpty())
            return path.left(path.lastIndexOf('/') + 1);
    return {};
}

void Asker::cancel()
{
    drop();
}

void Asker::drop()
{
    // Moved out and the state cleared before the call, so that a dropped which asks something new
    // does not have it wiped afterwards.
    const std::function<void()> dropped = std::move(m_dropped);
    stopWaiting();
    if (dropped)
        dropped();
}

void Asker::answered(std::uint64_t ticket)
{
    if (!m_pending || m_pending->ticket() != ticket)
        return; // superseded, given up, or applied already
    // Job and callback are held locally because stopWaiting() resets the members, and apply may
    // itself call ask().
    const std::shared_ptr<Job> job = m_pending;
    const Apply apply = std::move(m_apply);
    stopWaiting();
    // From the event loop, which carries no error: shown as a handler's would be.
    Toolkit::runGuarded([&] { finish(job->answer(), apply); });
}

void Asker::finish(const Answer &answer, const Apply &apply)
{
    apply(answer);
    // apply has seen the answer whatever its error; only errors that isTold() picks are also
    // signalled.
    if (answer.error && isTold(answer.error))
        Q_EMIT failed(failureText(answer.failedFolder, answer.error));
}

void Asker::stopWaiting()
{
    m_pending.reset();
    m_apply = nullptr;
    m_dropped = nullptr;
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
