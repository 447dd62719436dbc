// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <audio/audiooutput.h>

#include <QByteArray>

namespace Audio {

// An output for tests, on a clock that moves only when the test calls advance(): the device then
// plays (consumes) that much sound from what it holds, and asks the source for more as a real
// device would. It keeps what it played, so that a test can check which frames came out.
// It can also be told to have no device, to starve (an underrun: the source is not asked while
// starved, so the device runs dry and its clock stops), or to lose its device mid-stream.
class VirtualAudioOutput : public AudioOutput
{
public:
    VirtualAudioOutput() = default;

    bool prepare(const StreamFormat &format, QString *why) override;
    bool start(SampleSource source, SourceRewind rewind = {}) override;
    void stop() override;
    void release() override;
    qint64 playedUSecs() const override;
    bool finished() const override;
    bool failed() const override { return m_failed; }
    QString errorText() const override { return m_error; }
    // Its clock is the test's, so it waits for the player's reader: what it plays is the same
    // whatever the threads' timing.
    bool waitsForSource() const override { return true; }

    // Moves the clock on: the device plays up to usecs of sound, less when it runs dry.
    void advance(qint64 usecs);
    void setDeviceAvailable(bool available) { m_available = available; }
    void setStarved(bool starved);
    // The device goes away under the stream; start() fails until setDeviceAvailable(true).
    void loseDevice();

    bool isRunning() const { return m_running; }
    StreamFormat format() const { return m_format; }
    // What the device played in the last stream (since the last start(), kept after it stopped),
    // as bytes of the stream's format.
    const QByteArray &played() const { return m_played; }
    qint64 playedFrames() const;

private:
    void refill();

    StreamFormat m_format;
    SampleSource m_source;
    QByteArray m_held;
    QByteArray m_played;
    qint64 m_clockRemainder = 0; // microseconds × rate not yet worth a frame
    bool m_available = true;
    bool m_prepared = false;
    bool m_running = false;
    bool m_exhausted = false;
    bool m_starved = false;
    bool m_failed = false;
    QString m_error;
};

} // namespace Audio
