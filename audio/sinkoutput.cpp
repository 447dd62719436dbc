// SPDX-License-Identifier: GPL-3.0-or-later
#include "sinkoutput.h"

#include "messages.h"
#include "shutdown.h"

#include <QCoreApplication>
#include <QDebug>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>

namespace Audio {

namespace {

// A tenth of a second held, device included, topped up a quarter of that at a time: a change of
// tempo is rendered at the end of what is held, so this is how late it is heard. (A second
// held cost 0.6 ms of CPU a second against about 1.2 ms for this; see the bench.) A Stop or a
// seek ends the stream, so none of it is heard after them.
constexpr int BufferMs = 100;
constexpr int TopUpMs = 25;
// How long a connection or a new stream may take before the server counts as gone.
constexpr int AnswerMs = 3000;

class Locked
{
public:
    explicit Locked(pa_threaded_mainloop *loop)
        : m_loop(loop)
    {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~Locked() { pa_threaded_mainloop_unlock(m_loop); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

// Waits on the loop (its lock held) until done() or timeoutMs have passed; every callback that
// can make done() true signals the loop.
template<typename Done> bool waitUntil(pa_threaded_mainloop *loop, Done done, int timeoutMs)
{
    struct Alarm
    {
        pa_threaded_mainloop *loop;
        bool rang = false;
    } alarm{loop};
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(loop);
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(timeoutMs) * PA_USEC_PER_MSEC);
    pa_time_event *event = api->time_new(
        api, &when,
        [](pa_mainloop_api *, pa_time_event *, const timeval *, void *data) {
            auto *a = static_cast<Alarm *>(data);
            a->rang = true;
            pa_threaded_mainloop_signal(a->loop, 0);
        },
        &alarm);
    while (!done() && !alarm.rang)
        pa_threaded_mainloop_wait(loop);
    api->time_free(event);
    return done();
}

QString applicationName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Velmaro") : name;
}

} // namespace

SinkAudioOutput::SinkAudioOutput(const QByteArray &deviceId, QObject *parent)
    : QObject(parent)
    , m_deviceId(deviceId)
    , m_loop(pa_threaded_mainloop_new())
{
    pa_threaded_mainloop_set_name(m_loop, "velmaro-audio");
    pa_threaded_mainloop_start(m_loop);
    // Starts connecting now, so that the first Open does not wait for it.
    Locked locked(m_loop);
    beginConnect();
    registerOutput(this);
}

SinkAudioOutput::~SinkAudioOutput()
{
    unregisterOutput(this);
    {
        Locked locked(m_loop);
        endStream();
        disconnectServer();
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void SinkAudioOutput::beginConnect()
{
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "velmaro");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop),
                                             applicationName().toUtf8().constData(), props);
    pa_proplist_free(props);
    pa_context_set_state_callback(m_context, &SinkAudioOutput::onContextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        qWarning().noquote() << "audio server: cannot connect:"
                             << pa_strerror(pa_context_errno(m_context));
}

bool SinkAudioOutput::connectServer()
{
    if (m_context && !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
        disconnectServer(); // the server went away: a new connection for a new start
    if (!m_context)
        beginConnect();
    return waitUntil(
               m_loop,
               [this] {
                   const pa_context_state_t state = pa_context_get_state(m_context);
                   return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
               },
               AnswerMs)
        && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

void SinkAudioOutput::disconnectServer()
{
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

bool SinkAudioOutput::sinkExists()
{
    if (m_deviceId.isEmpty())
        return true;
    struct Lookup
    {
        pa_threaded_mainloop *loop;
        bool found = false;
    } lookup{m_loop};
    pa_operation *operation = pa_context_get_sink_info_by_name(
        m_context, m_deviceId.constData(),
        [](pa_context *, const pa_sink_info *info, int, void *data) {
            auto *l = static_cast<Lookup *>(data);
            if (info)
                l->found = true;
            pa_threaded_mainloop_signal(l->loop, 0);
        },
        &lookup);
    if (!operation)
        return false;
    waitUntil(
        m_loop, [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; },
        AnswerMs);
    pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return lookup.found;
}

bool SinkAudioOutput::prepare(const StreamFormat &format, QString *why)
{
    Locked locked(m_loop);
    endStream();
    m_prepared = false;
    m_error.clear();
    if (!connectServer()) {
        *why = noDeviceText();
        recordError(*why, pa_strerror(m_context ? pa_context_errno(m_context) : PA_ERR_UNKNOWN));
        return false;
    }
    if (!sinkExists()) {
        *why = noDeviceText();
        recordError(*why, "no such sink");
        return false;
    }
    m_spec.format = format.kind == SampleKind::Int16 ? PA_SAMPLE_S16LE : PA_SAMPLE_FLOAT32LE;
    m_spec.rate = uint32_t(std::max(format.rate, 0));
    m_spec.channels = uint8_t(std::clamp(format.channels, 0, 255));
    if (!pa_sample_spec_valid(&m_spec) || m_spec.channels != format.channels) {
        *why = QStringLiteral("La sortie audio ne sait pas jouer ce format (%1 Hz, %2 canaux).")
                   .arg(format.rate)
                   .arg(format.channels);
        recordError(*why, "invalid sample format");
        return false;
    }
    // The channel order of WAV files (WAVE_FORMAT_EXTENSIBLE's default masks).
    pa_channel_map_init_extend(&m_map, m_spec.channels, PA_CHANNEL_MAP_WAVEEX);
    m_frameBytes = format.bytesPerFrame();
    m_prepared = true;
    return true;
}

bool SinkAudioOutput::start(SampleSource source)
{
    Locked locked(m_loop);
    endStream();
    m_error.clear();
    if (!m_prepared) {
        recordError(QStringLiteral("la sortie audio n'est pas prête"), "not prepared");
        return false;
    }
    if (!connectServer()) {
        recordError(deviceGoneText(),
                    pa_strerror(m_context ? pa_context_errno(m_context) : PA_ERR_UNKNOWN));
        return false;
    }
    m_stream = pa_stream_new(m_context, "Musique", &m_spec, &m_map);
    if (!m_stream) {
        recordError(deviceGoneText(), pa_strerror(pa_context_errno(m_context)));
        return false;
    }
    m_source = std::move(source);
    pa_stream_set_state_callback(m_stream, &SinkAudioOutput::onStreamState, this);
    pa_stream_set_write_callback(m_stream, &SinkAudioOutput::onWrite, this);
    pa_stream_set_latency_update_callback(m_stream, &SinkAudioOutput::onTiming, this);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(BufferMs) * PA_USEC_PER_MSEC, &m_spec));
    attr.minreq = uint32_t(pa_usec_to_bytes(pa_usec_t(TopUpMs) * PA_USEC_PER_MSEC, &m_spec));
    attr.prebuf = uint32_t(-1); // starts once the buffer is full, which the first request fills
    attr.fragsize = uint32_t(-1);
    // The device's own latency counts in the tenth of a second, also on a sink that would hold
    // far more.
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE
                                         | PA_STREAM_ADJUST_LATENCY);
    // No device named: the server chooses (PULSE_SINK, or where this program's streams were
    // last moved to).
    const char *device = m_deviceId.isEmpty() ? nullptr : m_deviceId.constData();
    if (pa_stream_connect_playback(m_stream, device, &attr, flags, nullptr, nullptr) < 0) {
        recordError(deviceGoneText(), pa_strerror(pa_context_errno(m_context)));
        endStream();
        return false;
    }
    const bool ready = waitUntil(
                           m_loop,
                           [this] {
                               const pa_stream_state_t state = pa_stream_get_state(m_stream);
                               return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
                           },
                           AnswerMs)
        && pa_stream_get_state(m_stream) == PA_STREAM_READY;
    if (!ready) {
        if (!m_failed) // else already recorded
            recordError(deviceGoneText(), pa_strerror(pa_context_errno(m_context)));
        endStream();
        return false;
    }
    return true;
}

void SinkAudioOutput::stop()
{
    Locked locked(m_loop);
    endStream();
}

void SinkAudioOutput::release()
{
    Locked locked(m_loop);
    endStream();
    m_prepared = false;
}

void SinkAudioOutput::dropSink()
{
    Locked locked(m_loop);
    endStream();
    disconnectServer();
}

// Leaving the server the stream removes it from the sink at once: what it still held is never
// heard.
void SinkAudioOutput::endStream()
{
    if (m_drain) {
        pa_operation_cancel(m_drain);
        pa_operation_unref(m_drain);
        m_drain = nullptr;
    }
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_set_latency_update_callback(m_stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
            pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    m_source = nullptr;
    m_written = 0;
    m_lastPlayed = 0;
    m_exhausted = false;
    m_drained = false;
    m_failed = false;
}

// On the loop's thread, when the server has room for `bytes`: decodes straight into the
// server's buffer.
void SinkAudioOutput::fill(size_t bytes)
{
    while (bytes > 0 && !m_exhausted) {
        void *data = nullptr;
        size_t room = bytes;
        if (pa_stream_begin_write(m_stream, &data, &room) < 0 || !data)
            return;
        room -= room % size_t(m_frameBytes);
        const qint64 got = room > 0 ? m_source(static_cast<char *>(data), qint64(room)) : 0;
        if (got <= 0) {
            pa_stream_cancel_write(m_stream);
            m_exhausted = true;
            break;
        }
        pa_stream_write(m_stream, data, size_t(got), nullptr, 0, PA_SEEK_RELATIVE);
        m_written += got;
        bytes -= std::min(bytes, size_t(got));
    }
    m_lastPlayed = std::max(m_lastPlayed, streamUSecs());
    // Draining also starts a stream too short to fill the buffer; it ends when all was heard.
    if (m_exhausted && !m_drain && !m_drained)
        m_drain = pa_stream_drain(m_stream, &SinkAudioOutput::onDrained, this);
}

void SinkAudioOutput::streamLost()
{
    if (!m_stream || m_failed)
        return;
    m_failed = true;
    recordError(deviceGoneText(), pa_strerror(pa_context_errno(m_context)));
    // Wakes the owner's event loop, which may be waiting for something to happen.
    QMetaObject::invokeMethod(
        this, [] {}, Qt::QueuedConnection);
}

void SinkAudioOutput::onContextState(pa_context *context, void *self)
{
    auto *output = static_cast<SinkAudioOutput *>(self);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
        output->streamLost();
    pa_threaded_mainloop_signal(output->m_loop, 0);
}

void SinkAudioOutput::onStreamState(pa_stream *stream, void *self)
{
    auto *output = static_cast<SinkAudioOutput *>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        output->streamLost();
    pa_threaded_mainloop_signal(output->m_loop, 0);
}

void SinkAudioOutput::onWrite(pa_stream *, size_t bytes, void *self)
{
    static_cast<SinkAudioOutput *>(self)->fill(bytes);
}

void SinkAudioOutput::onTiming(pa_stream *, void *self)
{
    auto *output = static_cast<SinkAudioOutput *>(self);
    output->m_lastPlayed = std::max(output->m_lastPlayed, output->streamUSecs());
}

void SinkAudioOutput::onDrained(pa_stream *, int success, void *self)
{
    auto *output = static_cast<SinkAudioOutput *>(self);
    pa_operation_unref(output->m_drain);
    output->m_drain = nullptr;
    if (!success)
        return; // the stream failed, which its state says
    output->m_drained = true;
    QMetaObject::invokeMethod(
        output, [] {}, Qt::QueuedConnection);
}

// For the player, and on the terminal or in the journal with the device and the server's own
// words, so that a lesson without sound can be traced afterwards.
void SinkAudioOutput::recordError(const QString &text, const char *cause)
{
    m_error = text;
    qWarning().noquote().nospace()
        << "audio output "
        << (m_deviceId.isEmpty() ? QStringLiteral("(default)") : QString::fromUtf8(m_deviceId))
        << ": " << text << "; server: " << cause;
}

qint64 SinkAudioOutput::writtenUSecs() const
{
    const qint64 frames = m_written / m_frameBytes;
    return frames / m_spec.rate * 1000000 + frames % m_spec.rate * 1000000 / m_spec.rate;
}

// The server's clock of this stream: what the sink has played, never more than it was given.
qint64 SinkAudioOutput::streamUSecs() const
{
    pa_usec_t usecs = 0;
    if (!m_stream || pa_stream_get_time(m_stream, &usecs) < 0)
        return 0;
    return std::min(qint64(usecs), writtenUSecs());
}

qint64 SinkAudioOutput::playedUSecs() const
{
    Locked locked(m_loop);
    if (m_failed || !m_stream)
        return m_lastPlayed;
    return std::max(m_lastPlayed, streamUSecs());
}

bool SinkAudioOutput::finished() const
{
    Locked locked(m_loop);
    return m_stream && m_drained && !m_failed;
}

bool SinkAudioOutput::failed() const
{
    Locked locked(m_loop);
    return m_failed;
}

QString SinkAudioOutput::errorText() const
{
    Locked locked(m_loop);
    return m_error;
}

} // namespace Audio
