#pragma once

#include "audiooutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>
#include <QTimer>

class QAudioSink;
class QIODevice;

namespace Audio {

// The real output: a QAudioSink in push mode on the system's default device, fed from a short
// timer on the thread it lives in, never more than bytesFree() at a time. Its buffer holds about
// half a second, so that the user interface may stall that long without a dropout.
//
// Exit: destroying a QAudioSink just before the process ends can abort inside the audio server's
// client library. See shutdownAudio() in shutdown.h, which the program's entry calls after its
// event loop.
class SinkAudioOutput : public QObject, public AudioOutput
{
    Q_OBJECT
public:
    // deviceId empty: the system's default output, looked up anew at each prepare(). Tests name
    // a sink of their own so that what they record is theirs alone.
    explicit SinkAudioOutput(const QByteArray &deviceId = QByteArray(), QObject *parent = nullptr);
    ~SinkAudioOutput() override;

    bool prepare(const StreamFormat &format, QString *why) override;
    bool start(SampleSource source) override;
    void stop() override;
    void release() override;
    qint64 playedUSecs() const override;
    bool finished() const override;
    bool failed() const override;
    QString errorText() const override { return m_error; }

    // Deletes the sink (after stopping its stream); prepare() makes a new one when needed.
    void dropSink();

private:
    void feed();
    void recordError(const QString &text, const QAudioDevice &device);
    bool sinkFailed() const;
    qint64 writtenUSecs() const;
    void startShortStream();

    QAudioDevice findDevice() const;

    QByteArray m_deviceId;
    QAudioSink *m_sink = nullptr;
    QAudioDevice m_device;
    QAudioFormat m_format;
    StreamFormat m_streamFormat;
    QIODevice *m_io = nullptr;
    SampleSource m_source;
    QTimer m_timer;
    QByteArray m_pending; // decoded but not yet taken by the sink
    qint64 m_written = 0; // bytes the sink took in this stream
    bool m_exhausted = false;
    bool m_failed = false;
    qint64 m_lastPlayed = 0; // the clock at the last feed, should the server vanish
    QString m_error;
};

} // namespace Audio
