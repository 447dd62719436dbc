// SPDX-License-Identifier: GPL-3.0-or-later
#include "mediaplayer.h"

#include "musicreader.h"
#include "playrender.h"
#include "sinkoutput.h"
#include "wavdecoder.h"

#include "toolkit/error.h"
#include "toolkit/systemerror.h"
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

// The music decoded ahead of the sound: twelve seconds, so that a stall of ten is never heard,
// within 48 MiB (18.4 MB for stereo float at 192 kHz; 10.4 s of six channels there).
constexpr int64_t AheadSeconds = 12;
constexpr int64_t MostAheadBytes = int64_t(48) << 20;

int64_t aheadFrames(const StreamFormat &format)
{
    return std::max<int64_t>(
        std::min(AheadSeconds * format.rate, MostAheadBytes / std::max(format.bytesPerFrame(), 1)),
        format.rate);
}

} // namespace

TMediaPlayer::TMediaPlayer(QObject *parent)
    : TMediaPlayer(std::make_unique<SinkAudioOutput>(), parent)
{
}

TMediaPlayer::TMediaPlayer(std::unique_ptr<AudioOutput> output, QObject *parent)
    : QObject(parent)
    , m_output(std::move(output))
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
    if (!isOpen())
        throw Toolkit::Error(QStringLiteral("Le lecteur n'a pas de fichier ouvert (%1).")
                                 .arg(QLatin1String(operation)));
}

void TMediaPlayer::Open()
{
    Close();
    auto decoder = std::make_unique<WavDecoder>();
    QString failure;
    try {
        decoder->open(m_fileName);
    } catch (const OpenFailure &refused) {
        failure = refused.cause;
        decoder.reset();
    }
    Open(std::move(decoder), failure);
}

void TMediaPlayer::Open(std::unique_ptr<WavDecoder> decoder, const QString &failure)
{
    Close();
    const QString shown = Toolkit::decodeText(m_fileName);
    const QString head = QStringLiteral("Impossible d'ouvrir le fichier « %1 ».").arg(shown);
    if (!decoder)
        throw Toolkit::Error(head + u'\n' + failure);
    QString why;
    if (!m_output->prepare(decoder->format(), &why))
        throw Toolkit::Error(head + u'\n' + why);
    m_format = decoder->format();
    m_frames = decoder->frames();
    m_lengthMs = decoder->lengthMs();
    m_render = std::make_unique<PlayRender>(m_format, aheadFrames(m_format));
    m_reader = std::make_unique<MusicReader>(std::move(decoder), m_render->window());
    m_base = 0;
    m_playing = false;
}

void TMediaPlayer::Close()
{
    if (m_playing)
        m_output->stop();
    if (isOpen())
        m_output->release();
    // The reader goes first: it may still be writing into the render's window (which it
    // shares), and never waits for a read blocked on the file.
    m_reader.reset();
    m_render.reset();
    m_format = {};
    m_frames = 0;
    m_lengthMs = 0;
    m_base = 0;
    m_playing = false;
}

int64_t TMediaPlayer::framesPlayed() const
{
    // To the nearest frame: the output's clock counts whole microseconds, a little under the
    // frames it played, and a Stop must resume on the very frame that comes next.
    const int64_t usecs = m_output->playedUSecs();
    const int rate = m_format.rate;
    return usecs / 1000000 * rate + (usecs % 1000000 * rate + 500000) / 1000000;
}

// The stream has played out or lost its device, whether or not poll() has acted on it yet.
bool TMediaPlayer::streamOver() const
{
    return m_output->failed() || m_output->finished();
}

// The stream ended before the music: the music did not come in time, or could not be read.
bool TMediaPlayer::cutOff() const
{
    return m_render->stalled() || m_render->window()->end() == MusicEnd::Failed;
}

// Why the stream that is over ended, if it says anything: a lost device, music that did not
// come, a read refused, or a file cut short (which still ends as the music's end).
QString TMediaPlayer::streamError() const
{
    if (m_output->failed())
        return m_output->errorText();
    const QString shown = Toolkit::decodeText(m_fileName);
    if (m_render->stalled())
        return QStringLiteral("le fichier « %1 » ne répond plus (le disque ou le dossier partagé "
                              "est bloqué)")
            .arg(shown);
    QString why;
    int error = 0;
    if (m_render->window()->end(&why, &error) == MusicEnd::Failed)
        return QStringLiteral("le fichier « %1 » n'a pas pu être lu (%2)")
            .arg(shown, Toolkit::frenchCause(error, Toolkit::Access::Read));
    return why;
}

QString TMediaPlayer::endError() const
{
    return m_playing && streamOver() ? streamError() : QString();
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
    record(streamError());
    m_playing = false;
    m_output->stop();
    m_reader->halt();
}

int64_t TMediaPlayer::currentFrame() const
{
    if (!m_playing)
        return m_base;
    // Played to the end: the position reads as the length until a Play or a seek. A lost device
    // keeps the clock it had, so the position stays where the sound stopped (or where the last
    // poll() heard it).
    if (!m_output->failed() && m_output->finished() && !cutOff())
        return m_frames;
    const double music = m_render->timeline().musicAt(std::max(m_heard, framesPlayed()));
    return std::clamp<int64_t>(int64_t(std::floor(music + 1e-6)), 0, m_frames);
}

int TMediaPlayer::Position() const
{
    if (!isOpen())
        return 0;
    return msAt(currentFrame(), m_format.rate);
}

int TMediaPlayer::Length() const
{
    requireOpen("Length");
    return m_lengthMs;
}

MediaMode TMediaPlayer::Mode() const
{
    if (!isOpen())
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
    m_reader->halt();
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
    const StreamFormat format = m_format;
    if (options.startMs >= 0)
        m_base = std::clamp<int64_t>(frameAt(options.startMs, format.rate), 0, m_frames);
    if (Position() >= Length())
        m_base = 0;
    if (tempoInRange(options.tempo))
        setTempo(options.tempo);
    FadeOut fade;
    if (options.stopMs >= 0)
        fade = {frameAt(options.stopMs, format.rate),
                frameAt(std::max(options.fadeMs, 0), format.rate)};
    const Repeat repeat{frameAt(std::max(options.repeatFromMs, 0), format.rate),
                        frameAt(std::max(options.repeatToMs, 0), format.rate), options.repeatTimes};
    // The reader seeks and decodes on its own thread; the render waits for it (in silence on the
    // real device, which starts at once).
    ++m_plays;
    m_render->begin(m_plays, m_base, &m_tempo, m_reader.get(), m_output->waitsForSource());
    m_reader->play(m_plays, m_base, fade, std::pow(10.0, options.gainDb / 20.0), repeat);
    m_render->leadWith(options.leadIn, std::max<int64_t>(options.musicAfterFrames, 0));
    SampleSource source = [render = m_render.get()](char *data, qint64 maxBytes) -> qint64 {
        return render->render(data, maxBytes);
    };
    SourceRewind rewind = [render = m_render.get()](qint64 frame) { return render->rewind(frame); };
    if (!m_output->start(std::move(source), std::move(rewind))) {
        m_reader->halt();
        record(m_output->errorText());
        return;
    }
    m_playing = true;
    m_heard = 0;
}

StreamFormat TMediaPlayer::streamFormat() const
{
    return m_format;
}

void TMediaPlayer::setRepeat(int fromMs, int toMs, int times)
{
    if (!m_render)
        return;
    const int rate = m_format.rate;
    m_render->askRepeat(
        {frameAt(std::max(fromMs, 0), rate), frameAt(std::max(toMs, 0), rate), times});
    // The render is ahead of the sound by what the output holds: heard from now, not from there.
    if (m_playing)
        m_output->renderAgain();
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
    if (m_tempo.exchange(percent, std::memory_order_relaxed) != percent)
        m_output->renderAgain();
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
    // Only the place: the reader seeks there when a play begins.
    m_base = std::clamp<int64_t>(frameAt(std::max(position, 0), m_format.rate), 0, m_frames);
}

} // namespace Audio
