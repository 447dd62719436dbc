// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdint>
#include <functional>
#include <vector>

// What a sink's monitor hears, as 16-bit stereo at 48 kHz (parec), both channels kept, each
// chunk placed on the test's clock: a chunk read at time t ends with a frame that sounded a
// little before t, so the earliest t − frames / rate over many chunks is when the recording's
// frame 0 sounded.
class MonitorRecorder
{
public:
    static constexpr int Rate = 48000;

    // env: that of the server whose sink is recorded.
    explicit MonitorRecorder(
        const QByteArray &sink,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder &) = delete;
    MonitorRecorder &operator=(const MonitorRecorder &) = delete;

    // parec runs.
    bool started();
    // parec runs and the monitor delivers (a quarter of a second of it, within 8 s), which is
    // then forgotten.
    bool waitForSound();
    // Starts a new recording once what an earlier play left in the monitor has gone by (what
    // comes in settleMs).
    void restart(int settleMs = 200);
    // Reads what arrived; to be called often (every few ms) for the clock to be right.
    void pump();
    // Records while the event loop runs for ms, calling step every few ms.
    void run(int ms, const std::function<void()> &step = {});

    double nowMs() const;
    // The test time at which a recording frame sounded, and back.
    double timeOf(double frame) const;
    double frameAt(double t) const;

    qsizetype frames() const { return qsizetype(m_left.size()); }
    const std::vector<int16_t> &left() const { return m_left; }
    // What was heard until test time t (a stop, say: its cut is no click of the music's).
    std::vector<int16_t> until(double t) const;
    // The index each recorded frame encodes (frameIndexOf: silence reads 0).
    std::vector<int64_t> indices() const;

    // What arrived since the last take (or restart), read and then forgotten.
    QList<int64_t> take();
    QList<int16_t> takeLeft();

private:
    QElapsedTimer m_clock;
    QProcess m_process;
    QByteArray m_pending;
    std::vector<int16_t> m_left, m_right;
    double m_origin = 1e300;
};
