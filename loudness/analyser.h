// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lookup.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Loudness {

// Finds the loudness of musics off the thread that asks (the window's), one music at a time on
// a thread of its own, in the order asked. finished() comes on the thread the analyser lives
// in, once for each request that was not cancelled; a music asked for again while it waits is
// not measured twice.
class Analyser : public QObject
{
    Q_OBJECT

public:
    explicit Analyser(QObject *parent = nullptr);
    ~Analyser() override; // cancels what is left and waits for the thread (a few ms at most)

    void request(const QByteArray &wav);
    // The music's request is dropped, and its measurement stopped if it has begun: nothing is
    // reported for it and nothing saved.
    void cancel(const QByteArray &wav);
    void cancelAll();
    // Whether a request is waiting or at work.
    bool isBusy() const;

signals:
    void finished(const QByteArray &wav, const Loudness::Outcome &outcome);

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_queue;
    QByteArray m_current; // at work, when m_working
    bool m_working = false;
    bool m_stopping = false;
    std::atomic<bool> m_cancelCurrent{false};
    std::thread m_thread;
};

} // namespace Loudness
