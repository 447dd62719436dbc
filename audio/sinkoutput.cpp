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
#include <cmath>
#include <cstring>

namespace Audio {

namespace {

// A second held, device included, topped up half a second at a time: few wake-ups (a tenth of a
// second topped up 25 ms at a time cost about five times the CPU). A change is written over what
// the server holds (renderAgain), so it is heard at once all the same; a Stop or a seek ends the
// stream, so none of it is heard after them.
constexpr int BufferMs = 1000;
constexpr int TopUpMs = 500;
static_assert(RewindMs >= BufferMs + 200, "a rewind must reach back over all the server holds");
// A rewrite starts this far after the frame the server reads next, so that it is there before
// the server reads it (the source renders the first piece, the message travels). Only its first
// piece is written at once: the server, which now holds less, asks for the rest, which goes a
// piece per turn of the loop, each on its way before the next is rendered, so that the seam
// comes in time and a burst of changes renders little that is thrown away. A new stream is
// written the same way and starts playing once its first piece is in. Two rewrites are
// RedoGapMs apart at least.
constexpr int GuardMs = 20;
constexpr int PieceMs = 100;
constexpr int RedoGapMs = 30;
// The old sound and the new crossfaded over the seam of a rewrite.
constexpr int SeamMs = 10;
// When the source had nothing yet (its music being read again), how soon to ask again.
constexpr int AgainMs = 2;
// When it gave less than asked, how soon at the latest.
constexpr int ShortAgainMs = 25;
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

pa_usec_t nowUSecs()
{
    timeval now{};
    return pa_timeval_load(pa_gettimeofday(&now));
}

// Old and new sound over a seam: `frames` frames of `data` (the new sound) mixed with `old`,
// the new one's weight rising from (first + 0.5) / length.
void crossfade(const pa_sample_spec &spec, char *data, const char *old, int64_t frames,
               int64_t first, int64_t length)
{
    const int channels = spec.channels;
    for (int64_t i = 0; i < frames; ++i) {
        const double in = (double(first + i) + 0.5) / double(length);
        for (int c = 0; c < channels; ++c) {
            const int64_t at = i * channels + c;
            if (spec.format == PA_SAMPLE_S16LE) {
                int16_t a, b;
                std::memcpy(&a, old + at * 2, 2);
                std::memcpy(&b, data + at * 2, 2);
                const int16_t mixed = int16_t(std::lround(a * (1.0 - in) + b * in));
                std::memcpy(data + at * 2, &mixed, 2);
            } else {
                float a, b;
                std::memcpy(&a, old + at * 4, 4);
                std::memcpy(&b, data + at * 4, 4);
                const float mixed = float(a * (1.0 - in) + b * in);
                std::memcpy(data + at * 4, &mixed, 4);
            }
        }
    }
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
    // Allocated here, never while a stream plays.
    m_kept.resize(size_t(RewindMs) * m_spec.rate / 1000 * size_t(m_frameBytes));
    m_prepared = true;
    return true;
}

bool SinkAudioOutput::start(SampleSource source, SourceRewind rewind)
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
    m_rewind = std::move(rewind);
    // Made here, armed from the loop's callbacks, which allocate nothing of their own.
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
    m_redoEvent = api->time_new(api, nullptr, &SinkAudioOutput::onRedoTime, this);
    m_topUpEvent = api->time_new(api, nullptr, &SinkAudioOutput::onTopUpTime, this);
    pa_stream_set_state_callback(m_stream, &SinkAudioOutput::onStreamState, this);
    pa_stream_set_write_callback(m_stream, &SinkAudioOutput::onWrite, this);
    pa_stream_set_latency_update_callback(m_stream, &SinkAudioOutput::onTiming, this);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(BufferMs) * PA_USEC_PER_MSEC, &m_spec));
    attr.minreq = uint32_t(pa_usec_to_bytes(pa_usec_t(TopUpMs) * PA_USEC_PER_MSEC, &m_spec));
    attr.prebuf = uint32_t(pa_usec_to_bytes(pa_usec_t(PieceMs) * PA_USEC_PER_MSEC, &m_spec));
    attr.fragsize = uint32_t(-1);
    // The device's own latency counts in the second, also on a sink that would hold far more:
    // what the server reads next is what is heard next, give or take the device's few ms.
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
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
    for (pa_time_event **event : {&m_redoEvent, &m_topUpEvent}) {
        if (*event)
            api->time_free(*event);
        *event = nullptr;
    }
    m_redoArmed = m_topUpArmed = false;
    if (m_timing) {
        pa_operation_cancel(m_timing);
        pa_operation_unref(m_timing);
        m_timing = nullptr;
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
    m_rewind = nullptr;
    m_written = 0;
    m_refilling = false;
    m_seekPending = false;
    m_seamFrom = m_seamTo = 0;
    m_lastRedo = 0;
    m_lastPlayed = 0;
    m_exhausted = false;
    m_drained = false;
    m_failed = false;
}

// On the loop's thread: decodes straight into the server's buffer, at the end of what was
// written (or, just after a rewrite went back, at its frame).
void SinkAudioOutput::fill(size_t bytes)
{
    if (m_written == 0 && !m_seekPending)
        m_refilling = true; // a new stream
    // The rest of a refill at the next turn, once this piece has gone.
    bool more = false;
    if (m_refilling && bytes > piece(PieceMs)) {
        bytes = piece(PieceMs);
        more = true;
    }
    while (bytes > 0 && !m_exhausted) {
        void *data = nullptr;
        size_t room = bytes;
        if (pa_stream_begin_write(m_stream, &data, &room) < 0 || !data)
            break;
        room -= room % size_t(m_frameBytes);
        const qint64 got = room > 0 ? m_source(static_cast<char *>(data), qint64(room)) : 0;
        if (got < 0) {
            // Nothing yet: the source's music is being read again, in a moment.
            pa_stream_cancel_write(m_stream);
            armTopUp(AgainMs);
            more = false;
            break;
        }
        if (got == 0) {
            pa_stream_cancel_write(m_stream);
            m_exhausted = true;
            break;
        }
        char *bytesOut = static_cast<char *>(data);
        if (m_written < m_seamTo) {
            // The seam of a rewrite: from the old sound, as the server held it, to the new.
            const qint64 first = std::max(m_written, m_seamFrom);
            const qint64 last = std::min(m_written + got, m_seamTo);
            if (last > first) {
                const size_t size = m_kept.size();
                const int64_t length = (m_seamTo - m_seamFrom) / m_frameBytes;
                for (qint64 at = first; at < last;) {
                    const size_t ring = size_t(at) % size;
                    const qint64 run = std::min<qint64>(last - at, qint64(size - ring));
                    crossfade(m_spec, bytesOut + (at - m_written), m_kept.data() + ring,
                              run / m_frameBytes, (at - m_seamFrom) / m_frameBytes, length);
                    at += run;
                }
            }
        }
        keep(bytesOut, size_t(got));
        if (m_seekPending)
            pa_stream_write(m_stream, data, size_t(got), nullptr, m_written, PA_SEEK_ABSOLUTE);
        else
            pa_stream_write(m_stream, data, size_t(got), nullptr, 0, PA_SEEK_RELATIVE);
        m_seekPending = false;
        m_written += got;
        bytes -= std::min(bytes, size_t(got));
        if (size_t(got) < room) {
            // The source gave less (silence while its music is late, say): the rest when that
            // much has been played, or sooner.
            armTopUp(std::min(int(pa_bytes_to_usec(uint64_t(got), &m_spec) / PA_USEC_PER_MSEC) + 1,
                              ShortAgainMs));
            more = false;
            break;
        }
    }
    if (more && !m_exhausted)
        armTopUp(0);
    m_lastPlayed = std::max(m_lastPlayed, streamUSecs());
    // Draining also starts a stream too short to fill the buffer; it ends when all was heard.
    if (m_exhausted && !m_drain && !m_drained)
        m_drain = pa_stream_drain(m_stream, &SinkAudioOutput::onDrained, this);
}

// Keeps what is written, for the seam of a rewrite.
void SinkAudioOutput::keep(const char *data, size_t bytes)
{
    const size_t size = m_kept.size();
    if (size == 0)
        return;
    for (size_t done = 0; done < bytes;) {
        const size_t ring = (size_t(m_written) + done) % size;
        const size_t run = std::min(bytes - done, size - ring);
        std::memcpy(m_kept.data() + ring, data + done, run);
        done += run;
    }
}

void SinkAudioOutput::armTopUp(int ms)
{
    if (m_topUpArmed || !m_topUpEvent)
        return; // one is coming
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(std::max(ms, 0)) * PA_USEC_PER_MSEC);
    pa_threaded_mainloop_get_api(m_loop)->time_restart(m_topUpEvent, &when);
    m_topUpArmed = true;
}

size_t SinkAudioOutput::piece(int ms) const
{
    const size_t bytes = pa_usec_to_bytes(pa_usec_t(ms) * PA_USEC_PER_MSEC, &m_spec);
    return bytes - bytes % size_t(m_frameBytes);
}

// A piece of what the server asked for and was not given yet; the next one at the next turn of
// the loop.
void SinkAudioOutput::topUp()
{
    if (!m_stream || m_failed || m_exhausted || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    const size_t asked = pa_stream_writable_size(m_stream);
    if (asked == 0) {
        m_refilling = false;
        return;
    }
    fill(asked);
}

void SinkAudioOutput::renderAgain()
{
    Locked locked(m_loop);
    if (!m_stream || !m_rewind || m_exhausted || m_failed || m_redoArmed || !m_redoEvent)
        return;
    const pa_usec_t now = nowUSecs();
    const pa_usec_t at = std::max(now, m_lastRedo + pa_usec_t(RedoGapMs) * PA_USEC_PER_MSEC);
    timeval when{};
    pa_timeval_store(&when, at);
    pa_threaded_mainloop_get_api(m_loop)->time_restart(m_redoEvent, &when);
    m_redoArmed = true;
}

// First where the server reads now, fresh from it.
void SinkAudioOutput::redo()
{
    if (!m_stream || m_timing || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    m_timing = pa_stream_update_timing_info(m_stream, &SinkAudioOutput::onFreshTiming, this);
}

// Goes back to a frame just after the one the server reads next and writes the source's sound
// again from there over what the server held.
void SinkAudioOutput::rewrite()
{
    if (!m_stream || !m_rewind || m_exhausted || m_failed)
        return;
    const pa_timing_info *timing = pa_stream_get_timing_info(m_stream);
    if (!timing || timing->read_index_corrupt)
        return;
    const pa_usec_t now = nowUSecs();
    qint64 read = timing->read_index;
    if (timing->playing) {
        const pa_usec_t then = pa_timeval_load(&timing->timestamp);
        if (now > then)
            read += qint64(pa_usec_to_bytes(now - then, &m_spec));
    }
    qint64 from = read + qint64(pa_usec_to_bytes(pa_usec_t(GuardMs) * PA_USEC_PER_MSEC, &m_spec));
    from = std::max(from, m_written - qint64(m_kept.size()));
    from += (m_frameBytes - from % m_frameBytes) % m_frameBytes;
    if (from >= m_written || !m_rewind(from / m_frameBytes))
        return;
    m_lastRedo = now;
    const qint64 end = m_written;
    m_seamFrom = from;
    m_seamTo = std::min(
        end, from + qint64(pa_usec_to_bytes(pa_usec_t(SeamMs) * PA_USEC_PER_MSEC, &m_spec)));
    m_seamTo -= m_seamTo % m_frameBytes;
    m_written = from;
    m_seekPending = true;
    m_refilling = true;
    fill(size_t(std::min(end - from, qint64(piece(PieceMs)))));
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

void SinkAudioOutput::onRedoTime(pa_mainloop_api *, pa_time_event *, const timeval *, void *self)
{
    auto *output = static_cast<SinkAudioOutput *>(self);
    output->m_redoArmed = false;
    output->redo();
}

void SinkAudioOutput::onTopUpTime(pa_mainloop_api *, pa_time_event *, const timeval *, void *self)
{
    auto *output = static_cast<SinkAudioOutput *>(self);
    output->m_topUpArmed = false;
    output->topUp();
}

void SinkAudioOutput::onFreshTiming(pa_stream *, int success, void *self)
{
    auto *output = static_cast<SinkAudioOutput *>(self);
    pa_operation_unref(output->m_timing);
    output->m_timing = nullptr;
    if (success)
        output->rewrite();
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
