// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "worker.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace FsWorker {

// The window's side of the worker: an action is asked, and its answer applied on the window's
// thread. On a disk that answers within WaitMs the answer is applied before ask() returns, as a
// read of its own would be; past that the action is pending: ask() returns to the event loop,
// busy() comes after BusyAfterMs, and the answer is applied when it arrives. A newer action
// supersedes a pending one, whose answer is then dropped. A pending action given up after
// giveUpMs is told as a timeout of its folder, and nothing of it is applied.
//
// The waits of all askers, made before the window's event loop turns again, add up to at most
// WaitMs: one action that goes pending makes those asked after it in the same handler pending
// at once, so that several parts following one change never hold the window longer than one.
class Asker : public QObject
{
    Q_OBJECT
public:
    explicit Asker(QObject *parent = nullptr);
    // An asker of its own on sharing's worker, for a part that follows the window: its pending
    // action is superseded only by its own, and the WAV lengths read are known to both.
    Asker(const Asker &sharing, QObject *parent);
    ~Asker() override;

    static constexpr int WaitMs = 40;
    static constexpr int BusyAfterMs = 250;
    static constexpr int GiveUpMs = 10000;

    using Apply = std::function<void(const Answer &)>;
    // dropped, when given, runs if the action went pending and its answer will never be applied:
    // superseded by a newer one (before that one is asked), cancelled or given up.
    void ask(const Action &action, Apply apply, std::function<void()> dropped = {});
    // The answer at once, for a command that must act before it returns: waits up to the
    // give-up time (then the answer's error is ETIMEDOUT, with nothing read). What is pending
    // stays so.
    Answer askNow(const Action &action);
    // Has action read with nobody waiting for its answer (a WAV prepared); what is pending
    // stays so.
    void prefetch(const Action &action) { m_worker->post(action); }
    // Forgets the pending action, if any: what the window does next must not be undone by it.
    void cancel();
    bool isPending() const { return m_pending != nullptr; }
    // The pending action; an empty one when none is.
    const Action &pendingAction() const { return m_action; }
    void setGiveUpMs(int ms) { m_giveUp.setInterval(ms); }

Q_SIGNALS:
    // The pointer should say "busy" (true) or no longer (false).
    void busy(bool on);
    // A folder could not be read, in the window's words (failure.h).
    void failed(const QString &message);

private:
    Asker(std::shared_ptr<Worker> worker, QObject *parent);
    void answered(std::uint64_t ticket);
    void finish(const Answer &answer, const Apply &apply);
    void stopWaiting();
    // Forgets the pending action, and runs its dropped.
    void drop();
    // What is left of the waits' share in the loop's pass under way, and its use.
    static int waitLeftMs();
    static void waited(qint64 ns);

    std::shared_ptr<Worker> m_worker;
    std::shared_ptr<Job> m_pending;
    Apply m_apply;
    std::function<void()> m_dropped;
    Action m_action;
    QByteArray m_folder; // of the pending action, to name it
    static QByteArray folderOf(const Action &action);
    QTimer m_busyAfter;
    QTimer m_giveUp;
    bool m_busy = false;
};

} // namespace FsWorker
