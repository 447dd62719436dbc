// SPDX-License-Identifier: GPL-3.0-or-later
#include "mediaplayer.h"

#include "playrender.h"
#include "sinkoutput.h"
#include "wavdecoder.h"

#include "toolkit/error.h"
#include "toolkit/text.h"

#include <cmath>

namespace Audio {

namespace {

// Frames to play for a position in ms, rounded up so that the position read back is the one
// asked for: (frames × 1000 / rate) truncates.
int64_t frameAt(int64_t ms, int rate)
{
    return (ms * rate + 999) / 1000;
}

int msAt(int64_t frame, int rate)
{
    return int(frame * 1000 / rate);
}

} // namespace

TMediaPlayer::TMediaPlayer(QObject *parent)
    : TMediaPlayer(std::make_unique<SinkAudioOutput>(), parent)
{
}

TMediaPlayer::TMediaPlayer(std::unique_ptr<AudioOutput> output, QObject *parent)
    : QObject(parent)
    , m_output(std::move(output))
    , m_decoder(std::make_unique<WavDecoder>())
{
}

TMediaPlayer::~TMediaPlayer()
{
    Close();
}

void TMediaPlayer::record(const QString &error)
{
    if (!error.isEmpty())
        m_lastError = error;
}

void TMediaPlayer::requireOpen(const char *operation) const
{
    if (!m_decoder->isOpen())
        throw Toolkit::Error(QStringLiteral("Le lecteur n'a pas de fichier ouvert (%1).")
                                 .arg(QLatin1String(operation)));
}

void TMediaPlayer::Open()
{
    Close();
    const QString shown = Toolkit::decodeText(m_fileName);
    const QString head = QStringLiteral("Impossible d'ouvrir le fichier « %1 ».").arg(shown);
    try {
        m_decoder->open(m_fileName);
    } catch (const OpenFailure &failure) {
        throw Toolkit::Error(head + u'\n' + failure.cause);
    }
    QString why;
    if (!m_output->prepare(m_decoder->format(), &why)) {
        m_decoder->close();
        throw Toolkit::Error(head + u'\n' + why);
    }
    m_render = std::make_unique<PlayRender>(m_decoder->format());
    m_base = 0;
    m_playing = false;
}

void TMediaPlayer::Close()
{
    if (m_playing)
        m_output->stop();
    if (m_decoder->isOpen())
        m_output->release();
    m_decoder->close();
    m_render.reset();
    m_base = 0;
    m_playing = false;
}

int64_t TMediaPlayer::framesPlayed() const
{
    // To the nearest frame: the output's clock counts whole microseconds, a little under the
    // frames it played, and a Stop must resume on the very frame that comes next.
    const int64_t usecs = m_output->playedUSecs();
    const int rate = m_decoder->format().rate;
    return usecs / 1000000 * rate + (usecs % 1000000 * rate + 500000) / 1000000;
}

// The stream has played out or lost its device, whether or not poll() has acted on it yet.
bool TMediaPlayer::streamOver() const
{
    return m_output->failed() || m_output->finished();
}

void TMediaPlayer::poll()
{
    if (!m_playing)
        return;
    if (!streamOver()) {
        // Should the device go before the next look, its clock may go back to an older reading.
        m_heard = std::max(m_heard, framesPlayed());
        return;
    }
    m_base = currentFrame();
    record(m_output->failed() ? m_output->errorText() : m_decoder->readError());
    m_playing = false;
    m_output->stop();
}

int64_t TMediaPlayer::currentFrame() const
{
    if (!m_playing)
        return m_base;
    // Played to the end: the position reads as the length until a Play or a seek. A lost device
    // keeps the clock it had, so the position stays where the sound stopped (or where the last
    // poll() heard it).
    if (!m_output->failed() && m_output->finished())
        return m_decoder->frames();
    const double music = m_render->timeline().musicAt(std::max(m_heard, framesPlayed()));
    return std::clamp<int64_t>(int64_t(std::floor(music + 1e-6)), 0, m_decoder->frames());
}

int TMediaPlayer::Position() const
{
    if (!m_decoder->isOpen())
        return 0;
    return msAt(currentFrame(), m_decoder->format().rate);
}

int TMediaPlayer::Length() const
{
    requireOpen("Length");
    return m_decoder->lengthMs();
}

MediaMode TMediaPlayer::Mode() const
{
    if (!m_decoder->isOpen())
        return MediaMode::NotOpen;
    return m_playing && !streamOver() ? MediaMode::Playing : MediaMode::Stopped;
}

void TMediaPlayer::haltStream()
{
    poll();
    if (!m_playing)
        return;
    m_base = currentFrame();
    m_output->stop();
    m_playing = false;
}

void TMediaPlayer::Play()
{
    PlayOptions options;
    options.stopMs = m_stopMs;
    options.fadeMs = m_fadeMs;
    Play(options);
}

void TMediaPlayer::Play(const PlayOptions &options)
{
    requireOpen("Play");
    poll();
    if (m_playing)
        return;
    const StreamFormat format = m_decoder->format();
    if (options.startMs >= 0)
        m_base = std::clamp<int64_t>(frameAt(options.startMs, format.rate), 0, m_decoder->frames());
    if (Position() >= Length())
        m_base = 0;
    if (!m_decoder->seek(m_base)) {
        record(m_decoder->readError());
        return;
    }
    if (tempoInRange(options.tempo))
        setTempo(options.tempo);
    FadeOut fade;
    if (options.stopMs >= 0)
        fade = {frameAt(options.stopMs, format.rate),
                frameAt(std::max(options.fadeMs, 0), format.rate)};
    const Repeat repeat{frameAt(std::max(options.repeatFromMs, 0), format.rate),
                        frameAt(std::max(options.repeatToMs, 0), format.rate), options.repeatTimes};
    m_render->begin(m_decoder.get(), m_base, fade, std::pow(10.0, options.gainDb / 20.0), repeat,
                    &m_tempo);
    m_render->leadWith(options.leadIn, std::max<int64_t>(options.musicAfterFrames, 0));
    SampleSource source = [render = m_render.get()](char *data, qint64 maxBytes) -> qint64 {
        return render->render(data, maxBytes);
    };
    if (!m_output->start(std::move(source))) {
        record(m_output->errorText());
        return;
    }
    m_playing = true;
    m_heard = 0;
}

StreamFormat TMediaPlayer::streamFormat() const
{
    return m_decoder->format();
}

void TMediaPlayer::setRepeat(int fromMs, int toMs, int times)
{
    if (!m_render)
        return;
    const int rate = m_decoder->format().rate;
    m_render->askRepeat(
        {frameAt(std::max(fromMs, 0), rate), frameAt(std::max(toMs, 0), rate), times});
}

void TMediaPlayer::setStopTime(int stopMs, int fadeMs)
{
    m_stopMs = stopMs;
    m_fadeMs = fadeMs;
}

bool TMediaPlayer::setTempo(int percent)
{
    if (!tempoInRange(percent))
        return false;
    m_tempo.store(percent, std::memory_order_relaxed);
    return true;
}

void TMediaPlayer::Stop()
{
    requireOpen("Stop");
    haltStream();
}

void TMediaPlayer::setPosition(int position)
{
    requireOpen("Position");
    haltStream();
    const int rate = m_decoder->format().rate;
    m_base = std::clamp<int64_t>(frameAt(std::max(position, 0), rate), 0, m_decoder->frames());
    if (!m_decoder->seek(m_base))
        record(m_decoder->readError());
}

} // namespace Audio
