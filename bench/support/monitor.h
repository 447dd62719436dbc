// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Records a sink's monitor (s16, 48 kHz, stereo) through parec and maps every recorded frame to
// the wall clock of measure.h: a chunk that arrives at time t ends with frame n, so frame n
// sounded at t - (delivery delay); a low percentile of t - n / rate over all chunks is the best
// estimate of when frame 0 sounded.
class Monitor
{
public:
    static constexpr int Rate = 48000;

    explicit Monitor(const QByteArray &sink);
    ~Monitor();
    Monitor(const Monitor &) = delete;
    Monitor &operator=(const Monitor &) = delete;

    // The audio server's default sink (what a program plays to when it names none).
    static QByteArray defaultSink();

    // Reads what arrived, waiting up to ms for more.
    void pump(int ms = 0);
    // Waits until the recording runs (half a second of it), at most timeoutMs; false if it never
    // did.
    bool waitForSound(int timeoutMs = 10000);

    qsizetype frames() const { return qsizetype(m_samples.size() / 2); }
    int16_t left(qsizetype frame) const { return m_samples[size_t(frame) * 2]; }
    int16_t right(qsizetype frame) const { return m_samples[size_t(frame) * 2 + 1]; }
    // The wall time (ms) at which a recorded frame sounded, and back.
    double timeOf(qsizetype frame) const { return m_origin + double(frame) * 1000.0 / Rate; }
    qsizetype frameAtTime(double t) const { return qsizetype((t - m_origin) * Rate / 1000.0); }
    // The first frame at or after `from` that is not silent, or -1.
    qsizetype firstSound(qsizetype from) const;
    // Milliseconds from t0 to the first sound heard since shortly (0.1 s) before it, or nothing
    // when nothing was heard. The null sink renders a little ahead of the clock, so a sound
    // can map a few milliseconds before the t0 that began it: a negative delay is a delay.
    std::optional<double> delayToFirstSound(double t0) const;
    // Runs the event loop and records until a sound begun at t0 is heard, at most timeoutMs.
    std::optional<double> waitForFirstSound(double t0, int timeoutMs = 5000);
    // Runs the event loop and records until the last quietMs recorded are silent, at most
    // timeoutMs: a round then begins with nothing left of the one before.
    bool waitForQuiet(int quietMs = 200, int timeoutMs = 5000);
    // How late the chunks came after the best estimate: the mapping's own uncertainty.
    std::vector<double> deliveryDelays() const;

private:
    QProcess m_process;
    QByteArray m_pending;
    std::vector<int16_t> m_samples;
    std::vector<std::pair<double, double>> m_arrivals;
    std::vector<double> m_offsets;
    double m_origin = 1e300;
};
