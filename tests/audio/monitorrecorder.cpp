// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitorrecorder.h"

#include "wavfile.h"

#include <QTest>

#include <algorithm>

// Runs parec on a sink's monitor and turns its byte stream into two channels of samples tied to
// one clock. The clock starts before the process, and pump() moves arrived bytes into the channels
// while refining the time of frame 0, on which timeOf, frameAt and until depend. Callers wait for
// sound, restart, then keep run() or pump() going, since late reads make that time less exact.
MonitorRecorder::MonitorRecorder(const QByteArray &sink, const QProcessEnvironment &env)
{
    m_clock.start();
    m_process.setProcessEnvironment(env);
    m_process.start("parec",
                    {"-d", sink + ".monitor", "--raw", "--format=s16le", "--rate=48000",
                     "--channels=2", "--latency-msec=5"});
}

MonitorRecorder::~MonitorRecorder()
{
    m_process.kill();
    m_process.waitForFinished();
}

bool MonitorRecorder::started()
{
    return m_process.waitForStarted(3000);
}

bool MonitorRecorder::waitForSound()
{
    if (!started())
        return false;
    QElapsedTimer clock;
    clock.start();
    qint64 got = 0;
    // This counts bytes, not frames: at 4 bytes a frame, 48000 of them are 12000 frames, a quarter
    // of a second.
    while (got < Rate && clock.elapsed() < 8000) {
        m_process.waitForReadyRead(100);
        got += m_process.readAll().size();
    }
    return got >= Rate;
}

void MonitorRecorder::restart(int settleMs)
{
    // The settling time is recorded like any other and then dropped. m_pending is kept, because it
    // may hold the start of a frame whose other bytes are still to come.
    run(settleMs);
    m_left.clear();
    m_right.clear();
    m_origin = 1e300;
}

void MonitorRecorder::pump()
{
    m_pending += m_process.readAll();
    // Whole frames only; one to three bytes left over wait for the next call, or the channels
    // would slip.
    const qsizetype frames = m_pending.size() / 4;
    if (frames == 0)
        return;
    const auto *s = reinterpret_cast<const int16_t *>(m_pending.constData());
    for (qsizetype i = 0; i < frames; ++i) {
        m_left.push_back(s[2 * i]);
        m_right.push_back(s[2 * i + 1]);
    }
    m_pending.remove(0, frames * 4);
    // With 4800 frames (100 ms) read at 1103 ms this gives 1003; with 9600 read at 1201 it gives
    // 1001, which is kept. Delay can only make the estimate later, so the smallest is best.
    m_origin = std::min(m_origin, nowMs() - double(m_left.size()) * 1000.0 / Rate);
}

void MonitorRecorder::run(int ms, const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QTest::qWait(4);
        pump();
        if (step)
            step();
    }
}

double MonitorRecorder::nowMs() const
{
    return double(m_clock.nsecsElapsed()) / 1e6;
}

double MonitorRecorder::timeOf(double frame) const
{
    return m_origin + frame * 1000.0 / Rate;
}

double MonitorRecorder::frameAt(double t) const
{
    return (t - m_origin) * Rate / 1000.0;
}

std::vector<int16_t> MonitorRecorder::until(double t) const
{
    // A time before frame 0 gives an empty result, one past the end the whole recording.
    const auto end = std::clamp<qsizetype>(qsizetype(frameAt(t)), 0, frames());
    return {m_left.begin(), m_left.begin() + end};
}

std::vector<int64_t> MonitorRecorder::indices() const
{
    std::vector<int64_t> out(m_left.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = frameIndexOf(m_left[i], m_right[i]);
    return out;
}

QList<int64_t> MonitorRecorder::take()
{
    pump();
    const std::vector<int64_t> all = indices();
    // With 0 ms the loop in run() does not turn, so nothing is read between the copy and the
    // clearing.
    restart(0);
    return {all.begin(), all.end()};
}

QList<int16_t> MonitorRecorder::takeLeft()
{
    pump();
    const QList<int16_t> all(m_left.begin(), m_left.end());
    restart(0);
    return all;
}
