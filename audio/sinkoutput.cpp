#include "sinkoutput.h"

#include "messages.h"
#include "shutdown.h"

#include <QAudioSink>
#include <QDebug>
#include <QMediaDevices>

namespace Audio {

namespace {

constexpr int FeedIntervalMs = 40;
// Asked for twice what is wanted: with latency adjustment the server grants about half the
// request as the stream's buffer (1 s asked gives about 0.52 s at 48 kHz), the rest goes to the
// sink's own latency.
constexpr int BufferMs = 1000;

QString stateText(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("la sortie audio a refusé de s'ouvrir");
    case QAudio::IOError:
        return QStringLiteral("la sortie audio a refusé les données");
    case QAudio::FatalError:
        return deviceGoneText();
    default:
        return QStringLiteral("la sortie audio s'est arrêtée");
    }
}

} // namespace

SinkAudioOutput::SinkAudioOutput(const QByteArray &deviceId, QObject *parent)
    : QObject(parent)
    , m_deviceId(deviceId)
{
    // Connects to the audio server now, so that the first Open and Play do not pay for it.
    m_device = findDevice();
    m_timer.setInterval(FeedIntervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SinkAudioOutput::feed);
    registerOutput(this);
}

SinkAudioOutput::~SinkAudioOutput()
{
    unregisterOutput(this);
    dropSink();
}

void SinkAudioOutput::dropSink()
{
    stop();
    delete m_sink;
    m_sink = nullptr;
}

QAudioDevice SinkAudioOutput::findDevice() const
{
    if (m_deviceId.isEmpty())
        return QMediaDevices::defaultAudioOutput();
    for (const QAudioDevice &device : QMediaDevices::audioOutputs())
        if (device.id() == m_deviceId)
            return device;
    return QAudioDevice();
}

bool SinkAudioOutput::prepare(const StreamFormat &format, QString *why)
{
    stop();
    m_error.clear();
    const QAudioDevice device = findDevice();
    if (device.isNull()) {
        *why = noDeviceText();
        recordError(*why, device);
        return false;
    }
    QAudioFormat wanted;
    wanted.setSampleRate(format.rate);
    wanted.setChannelCount(format.channels);
    wanted.setSampleFormat(format.kind == SampleKind::Int16 ? QAudioFormat::Int16
                                                            : QAudioFormat::Float);
    if (!device.isFormatSupported(wanted)) {
        *why = QStringLiteral("La sortie audio ne sait pas jouer ce format (%1 Hz, %2 canaux).")
                   .arg(format.rate)
                   .arg(format.channels);
        recordError(*why, device);
        return false;
    }
    if (m_sink && (device != m_device || wanted != m_format))
        dropSink();
    m_device = device;
    m_format = wanted;
    m_streamFormat = format;
    if (!m_sink)
        m_sink = new QAudioSink(m_device, m_format, this);
    return true;
}

bool SinkAudioOutput::start(SampleSource source)
{
    stop();
    m_error.clear();
    if (!m_sink) {
        recordError(QStringLiteral("la sortie audio n'est pas prête"), m_device);
        return false;
    }
    // Asked again at every start: the sink keeps the size the server granted last time as its
    // next request, and the server grants less than asked, so the buffer would shrink with each
    // start until the stream starves.
    m_sink->setBufferSize(m_format.bytesForDuration(qint64(BufferMs) * 1000));
    m_io = m_sink->start();
    if (!m_io) {
        recordError(stateText(m_sink->error()), m_device);
        return false;
    }
    m_source = std::move(source);
    feed();
    if (!m_failed)
        m_timer.start();
    return !m_failed;
}

void SinkAudioOutput::stop()
{
    m_timer.stop();
    if (m_sink && m_io)
        m_sink->stop();
    m_io = nullptr;
    m_source = nullptr;
    m_pending.clear();
    m_written = 0;
    m_exhausted = false;
    m_failed = false;
    m_lastPlayed = 0;
}

void SinkAudioOutput::release()
{
    stop();
}

// For the player, and on the terminal or in the journal with the device and Qt's own error, so
// that a lesson without sound can be traced afterwards.
void SinkAudioOutput::recordError(const QString &text, const QAudioDevice &device)
{
    m_error = text;
    const QString name = device.isNull()
        ? QString::fromUtf8(m_deviceId)
        : QStringLiteral("%1 (%2)").arg(device.description(), QString::fromUtf8(device.id()));
    qWarning().noquote().nospace()
        << "audio output " << (name.isEmpty() ? QStringLiteral("(default)") : name) << ": " << text
        << "; Qt: " << (m_sink ? m_sink->error() : QAudio::NoError);
}

bool SinkAudioOutput::sinkFailed() const
{
    if (!m_sink || !m_io)
        return false;
    const QAudio::Error error = m_sink->error();
    return error == QAudio::FatalError || error == QAudio::IOError || error == QAudio::OpenError
        || m_sink->state() == QAudio::StoppedState;
}

void SinkAudioOutput::feed()
{
    if (!m_io || m_failed)
        return;
    if (sinkFailed()) {
        m_failed = true;
        recordError(stateText(m_sink->error()), m_device);
        m_timer.stop();
        return;
    }
    // Kept for when the server vanishes before the next look: its own count then reads 0.
    m_lastPlayed = playedUSecs();
    const int frameBytes = m_streamFormat.bytesPerFrame();
    for (bool first = true;; first = false) {
        qint64 room = m_sink->bytesFree();
        room -= room % frameBytes;
        // Top up in sizeable blocks, not a sliver at every tick.
        if (room <= 0 || (first && m_written > 0 && room < m_sink->bufferSize() / 8))
            break;
        if (m_pending.isEmpty()) {
            if (m_exhausted)
                break;
            m_pending.resize(room);
            const qint64 got = m_source(m_pending.data(), room);
            m_pending.resize(got > 0 ? got : 0);
            if (got <= 0) {
                m_exhausted = true;
                startShortStream();
                break;
            }
        }
        const qint64 n =
            m_io->write(m_pending.constData(), std::min<qint64>(room, m_pending.size()));
        if (n <= 0)
            break;
        m_written += n;
        m_pending.remove(0, n);
    }
}

// The server holds a new stream back until its buffer is full; one that ends before that (a
// short file, a start point near the end) must be started by hand, which resume() does.
void SinkAudioOutput::startShortStream()
{
    if (m_written >= m_sink->bufferSize() || m_written == 0)
        return;
    m_sink->suspend();
    m_sink->resume();
}

qint64 SinkAudioOutput::writtenUSecs() const
{
    const qint64 frames = m_written / m_streamFormat.bytesPerFrame();
    return frames / m_streamFormat.rate * 1000000
        + frames % m_streamFormat.rate * 1000000 / m_streamFormat.rate;
}

qint64 SinkAudioOutput::playedUSecs() const
{
    if (m_failed || !m_sink || !m_io)
        return m_lastPlayed;
    return std::max(m_lastPlayed, std::min(m_sink->processedUSecs(), writtenUSecs()));
}

bool SinkAudioOutput::finished() const
{
    if (!m_io || m_failed || !m_exhausted || !m_pending.isEmpty())
        return false;
    return playedUSecs() >= writtenUSecs();
}

bool SinkAudioOutput::failed() const
{
    return m_failed || sinkFailed();
}

} // namespace Audio
