// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audiooutput.h"

#include <QByteArray>
#include <QObject>

#include <pulse/channelmap.h>
#include <pulse/sample.h>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

namespace Audio {

// The real output: a playback stream of the audio server (PulseAudio, or PipeWire through its
// PulseAudio service), on the client library's own thread. The server asks for sound when it has
// room; the samples are decoded right then on that thread, so a busy window never starves the
// sound. The stream holds a tenth of a second (the device's latency included), topped up 25 ms
// at a time, so that a change of tempo is heard that soon. The clock is the server's own account of
// what the sink has played, interpolated between its timing updates.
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
    bool start(SampleSource source) override;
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
    void fill(size_t bytes);
    void streamLost();
    void recordError(const QString &text, const char *cause);
    qint64 writtenUSecs() const;
    qint64 streamUSecs() const;

    static void onContextState(pa_context *context, void *self);
    static void onStreamState(pa_stream *stream, void *self);
    static void onWrite(pa_stream *stream, size_t bytes, void *self);
    static void onTiming(pa_stream *stream, void *self);
    static void onDrained(pa_stream *stream, int success, void *self);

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
    qint64 m_written = 0; // bytes given to the stream
    qint64 m_lastPlayed = 0; // the clock at the last write or timing update
    bool m_exhausted = false;
    bool m_drained = false;
    bool m_failed = false;
    QString m_error;
};

} // namespace Audio
