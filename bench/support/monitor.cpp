// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor.h"

#include "measure.h"

#include <algorithm>
#include <cstring>

// Records the raw output of a parec child process and dates its frames from the times at which
// chunks arrive. The recording grows, and the origin of the time mapping is re-estimated, in
// pump() alone; the waiting methods call it in a loop, while the const queries see just what it
// has stored. The same frame can therefore map to a slightly different time after a later pump().
Monitor::Monitor(const QByteArray &sink)
{
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.start("parec",
                    {"-d", sink + ".monitor", "--raw", "--format=s16le", "--rate=48000",
                     "--channels=2", "--latency-msec=5"});
    m_process.waitForStarted();
}

Monitor::~Monitor()
{
    m_process.kill();
    m_process.waitForFinished();
}

QByteArray Monitor::defaultSink()
{
    QProcess p;
    p.start("pactl", {"get-default-sink"});
    p.waitForFinished(5000);
    return p.readAllStandardOutput().trimmed();
}

void Monitor::pump(int ms)
{
    m_process.waitForReadyRead(ms);
    const QByteArray data = m_process.readAll();
    if (data.isEmpty())
        return;
    const double t = nowMs();
    m_pending += data;
    // A read can end inside a 4-byte frame: of 10 pending bytes, 8 become four samples and 2 wait
    // for the next chunk.
    const qsizetype whole = m_pending.size() / 4 * 4;
    const size_t at = m_samples.size();
    m_samples.resize(at + size_t(whole / 2));
    std::memcpy(m_samples.data() + at, m_pending.constData(), size_t(whole));
    m_pending.remove(0, whole);
    const double count = double(m_samples.size() / 2);
    m_arrivals.push_back({t, count});
    m_offsets.push_back(t - count * 1000.0 / Rate);
    // A low percentile rather than the minimum: after a rewind the server re-sends what it had
    // already rendered, in a burst faster than real time.
    if (m_offsets.size() % 64 == 1 || m_offsets.size() < 64) {
        std::vector<double> sorted = m_offsets;
        std::sort(sorted.begin(), sorted.end());
        // Index size / 20 is the 5th percentile, and plainly the minimum while there are fewer
        // than 20 offsets.
        m_origin = sorted[sorted.size() / 20];
    }
}

bool Monitor::waitForSound(int timeoutMs)
{
    const double end = nowMs() + timeoutMs;
    // Counts samples of both channels, so 48000 are 24000 frames, or half a second; silence counts
    // too.
    while (m_samples.size() < 48000 && nowMs() < end)
        pump(100);
    return m_samples.size() >= 48000;
}

qsizetype Monitor::firstSound(qsizetype from) const
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < frames(); ++i)
        if (left(i) != 0 || right(i) != 0)
            return i;
    return -1;
}

std::optional<double> Monitor::delayToFirstSound(double t0) const
{
    const qsizetype first = firstSound(frameAtTime(t0) - Rate / 10);
    if (first < 0)
        return std::nullopt;
    return timeOf(first) - t0;
}

std::optional<double> Monitor::waitForFirstSound(double t0, int timeoutMs)
{
    spinUntil(timeoutMs, [&] {
        pump();
        return delayToFirstSound(t0).has_value();
    });
    return delayToFirstSound(t0);
}

bool Monitor::waitForQuiet(int quietMs, int timeoutMs)
{
    const qsizetype span = qsizetype(quietMs) * Rate / 1000;
    return spinUntil(timeoutMs, [&] {
        pump();
        // The span must have been recorded in full first: 200 ms needs 9600 frames.
        return frames() >= span && firstSound(frames() - span) < 0;
    });
}

std::vector<double> Monitor::deliveryDelays() const
{
    std::vector<double> d;
    for (const auto &[t, n] : m_arrivals)
        d.push_back(t - timeOf(qsizetype(n)));
    return d;
}
