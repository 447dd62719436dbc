// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audiooutput.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <vector>

#include <pulse/channelmap.h>
#include <pulse/sample.h>

struct pa_context;
struct pa_mainloop_api;
struct pa_time_event;
struct timeval;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

namespace Audio {

// The real output: a playback stream of the audio server (PulseAudio, or PipeWire through its
// PulseAudio service), on the client library's own thread. The server asks for sound when it has
// room; the samples are decoded right then on that thread, so a busy window never starves the
// sound. The stream holds a second (the device's latency included), topped up half a second at a
// time: few wake-ups, as few as the server's own player. A change of what the source gives (a
// tempo, a repeat: renderAgain()) is heard at once all the same: the output asks the server where
// it is reading, goes back in the source to a frame a little after that and writes over what the
// server holds from there, the old sound crossfaded into the new over 10 ms at the seam, so that
// no frame is lost or heard twice. The clock is the server's own account of what the sink has
// played, interpolated between its timing updates.
//
// With no device named, the stream goes where the server puts it: PULSE_SINK, or the device that
// the desktop's sound settings chose for this program last time (a stream moved there stays
// moved, play after play).
//
// If the server goes away, the stream fails and the output says so; the next prepare() or
// start() connects again.
class SinkAudioOutput : public QObject, public AudioOutput
{
    Q_OBJECT
public:
    // deviceId empty: wherever the server sends this program's streams. Tests name a sink of
    // their own so that what they record is theirs alone.
    explicit SinkAudioOutput(const QByteArray &deviceId = QByteArray(), QObject *parent = nullptr);
    ~SinkAudioOutput() override;

    bool prepare(const StreamFormat &format, QString *why) override;
    bool start(SampleSource source, SourceRewind rewind = {}) override;
    void renderAgain() override;
    void stop() override;
    void release() override;
    qint64 playedUSecs() const override;
    bool finished() const override;
    bool failed() const override;
    QString errorText() const override;

    // Ends the stream and lets the server go; the next prepare() connects again.
    void dropSink();

private:
    // Everything below runs with the main loop's lock held.
    void beginConnect();
    bool connectServer();
    void disconnectServer();
    void waitFor(pa_operation *operation);
    bool sinkExists();
    void endStream();
    // Writes up to `bytes` from the source at the end of what was written.
    void fill(size_t bytes);
    void keep(const char *data, size_t bytes);
    size_t piece(int ms) const;
    void armTopUp(int ms);
    void topUp();
    void redo();
    void rewrite();
    void streamLost();
    void recordError(const QString &text, const char *cause);
    qint64 writtenUSecs() const;
    qint64 streamUSecs() const;

    static void onContextState(pa_context *context, void *self);
    static void onStreamState(pa_stream *stream, void *self);
    static void onWrite(pa_stream *stream, size_t bytes, void *self);
    static void onTiming(pa_stream *stream, void *self);
    static void onDrained(pa_stream *stream, int success, void *self);
    static void onRedoTime(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self);
    static void onTopUpTime(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self);
    static void onFreshTiming(pa_stream *stream, int success, void *self);

    QByteArray m_deviceId;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    pa_operation *m_drain = nullptr;
    pa_sample_spec m_spec{};
    pa_channel_map m_map{};
    int m_frameBytes = 0;
    bool m_prepared = false;
    SampleSource m_source;
    SourceRewind m_rewind;
    qint64 m_written = 0; // bytes given to the stream: the server's write index
    // The last RewindMs written, as written: the old side of a seam's crossfade.
    std::vector<char> m_kept;
    std::atomic<bool> m_redoAsked{false};
    pa_time_event *m_redoEvent = nullptr;
    pa_time_event *m_topUpEvent = nullptr;
    bool m_redoArmed = false, m_topUpArmed = false;
    pa_operation *m_timing = nullptr;
    pa_usec_t m_lastRedo = 0;
    bool m_refilling = false; // a piece at a time, after a start or a rewrite
    bool m_seekPending = false; // the next write goes at m_written, back from the server's end
    qint64 m_seamFrom = 0, m_seamTo = 0; // the bytes of the last rewrite's crossfade
    qint64 m_lastPlayed = 0; // the clock at the last write or timing update
    bool m_exhausted = false;
    bool m_drained = false;
    bool m_failed = false;
    QString m_error;
};

} // namespace Audio
