// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audiooutput.h"
#include "fadeout.h"
#include "tempo.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace Audio {

class MusicReader;
class WavDecoder;
class PlayRender;

// Whether a play is under way. Callers only ask "== MediaMode::Playing".
enum class MediaMode { NotOpen, Stopped, Playing };

// What one play is: given with Play(options), they hold for that play alone and leave the
// player's lasting stop time (setStopTime) as it was; a tempo given here is set as setTempo()
// sets it, since the live tempo is the player's. Times are the music's own milliseconds.
struct PlayOptions
{
    int startMs = -1; // −1: from the position, as Play()
    int stopMs = -1; // the sound fades out over fadeMs before it, silent from it on; −1: none
    int fadeMs = 0;
    double gainDb = 0; // the play's gain, with the fade the player's one gain stage
    int tempo = 0; // 75..125 sets the live tempo (setTempo) from the first frame; 0 keeps it
    // [repeatFromMs, repeatToMs) played repeatTimes more times after its first pass (−1: until
    // setRepeat clears it), the wrap on its frame with a 10 ms crossfade; none when times is 0.
    int repeatFromMs = 0;
    int repeatToMs = 0;
    int repeatTimes = 0;
    // A sound mixed in from the stream's first frame, sample for sample (a count-in, rendered
    // beforehand in the file's rate, channels and sample kind: StreamFormat), with the music's
    // first frame musicAfterFrames frames after the lead-in's first (at any tempo: frames of
    // sound, not of music). Until then the position stays on the start.
    std::shared_ptr<const QByteArray> leadIn;
    int64_t musicAfterFrames = 0;
};

// The window's media player for wave audio. Positions and lengths are whole milliseconds.
//
// - Open() is synchronous: it closes a file still open, then opens FileName(); afterwards the
//   position is 0 and nothing plays. When the file cannot be played it throws a Toolkit::Error
//   whose French message names the file and the cause, and the player is left closed.
// - Play() starts from the current position and returns at once; the music plays on by itself
//   (the caller only polls). At the end of the music Play() starts from the beginning. Once a
//   play has run to its end, Position() equals Length() and stays there, and Mode() is no longer
//   Playing. The end of a file's data counts as its end, also when the file was cut short
//   during the play (the music decoded ahead before the cut still plays).
// - setPosition() is a seek that leaves the player stopped; a Play() must follow. A position
//   beyond the length goes to the end.
// - Play(), Stop(), setPosition() and Length() need an open file and throw a Toolkit::Error
//   otherwise. A device error in them, or while reading, is only recorded (lastError()); the
//   player carries on as if the operation had succeeded. Close() and Mode() never throw;
//   Position() is 0 while no file is open.
// - The position comes from the sound the device has played, never from the clock on the wall.
//   It is always the music's own time: at any tempo, Position() is the music frame being heard
//   (the stretcher's delay counted), and setPosition()/Play() start on a music time.
// - The tempo (setTempo) is live: the output takes back what it holds and has not played
//   (renderAgain), so the new tempo is heard a few tens of ms after the request, the pitch kept,
//   the seam crossfaded; the last request wins. At 100 % no
//   stretcher is in the way: the sound is the file's, bit for bit.
// - Position(), Length() and Mode() only read: they already tell the end of a play or the loss
//   of the device. poll() is the step that acts on it (lets the stream go, records the error);
//   the window's tick calls it, and Play, Stop and a seek do it first.
//
// - The file is read on a thread of its own (MusicReader), seconds ahead of the sound, and the
//   output only copies from memory: a disk or a network share that stalls for less than that
//   is not heard, and no call of the player ever waits for the file once it is open. When the
//   music does not come in time (a longer stall), or the system refuses a read (an
//   input/output error, a share gone), the play ends where the sound stopped, before the
//   length, and lastError() says why, naming the file: the same path as a lost device
//   (playloss.h).
//
// Call the player from one thread.
//
// Exit: destroying the player closes its file. Before the process ends, the program's entry
// calls Audio::shutdownAudio() (shutdown.h) after its event loop, so that the audio device is
// let go early enough: see there.
class TMediaPlayer : public QObject
{
    Q_OBJECT
public:
    // Plays through the system's default audio device.
    explicit TMediaPlayer(QObject *parent = nullptr);
    // Plays through the given output (tests hand it a VirtualAudioOutput).
    explicit TMediaPlayer(std::unique_ptr<AudioOutput> output, QObject *parent = nullptr);
    ~TMediaPlayer() override;

    QByteArray FileName() const { return m_fileName; }
    void setFileName(const QByteArray &fileName) { m_fileName = fileName; }

    void Open();
    // The same with FileName() opened already, elsewhere (off the window's thread); when it could
    // not be, opened is none and failure says why, as the sentence after the file's name.
    void Open(std::unique_ptr<WavDecoder> opened, const QString &failure);
    void Close();
    void Play();
    // A play with its own options (see PlayOptions).
    void Play(const PlayOptions &options);
    void Stop();
    int Position() const;
    void setPosition(int position);
    int Length() const;
    MediaMode Mode() const;
    // Ends a stream that has played out or lost its device, and records why; while it plays,
    // notes how far it has played.
    void poll();

    // From the next Play() on, the sound fades out over fadeMs before stopMs and is silent from
    // stopMs on (the position goes on); stopMs < 0 plays to the end, as by default. Kept for
    // every play until set again.
    void setStopTime(int stopMs, int fadeMs);
    int stopTime() const { return m_stopMs; } // as last set; -1 when none

    // The tempo in percent of the music's own, MinTempo..MaxTempo (75..125), 100 by default:
    // the music plays faster or slower with its pitch kept. It applies at once to a play under
    // way and to every play after, until set again; outside the range nothing changes and the
    // answer is false. Any thread may call it; when calls come faster than the sound can
    // follow, the last one wins.
    bool setTempo(int percent);
    int tempo() const { return m_tempo.load(std::memory_order_relaxed); }
    // Wall-clock milliseconds that musicMs of music last at the tempo set (for "time left":
    // wallMs(Length() - Position())).
    int wallMs(int musicMs) const { return wallMsAt(musicMs, tempo()); }
    // The format of the open file's stream (what a lead-in is rendered in); a file must be open.
    StreamFormat streamFormat() const;

    // For the play under way: [fromMs, toMs) of the music repeated `times` more times (−1:
    // until cleared) once the music reaches toMs; times 0 stops repeating after the pass under
    // way. Like a tempo it is heard from what the device has not played yet (renderAgain);
    // asked less than about 0.1 s before toMs, it comes too late for that pass. The position
    // goes back with the music at each wrap.
    void setRepeat(int fromMs, int toMs, int times);

    // The last device or reading error that was only recorded; empty when none was.
    QString lastError() const { return m_lastError; }
    // Why the play under way has ended, before poll() records it: the device lost, the music
    // that did not come in time, a read refused; empty while it plays or when it said nothing.
    QString endError() const;
    AudioOutput *output() const { return m_output.get(); }

private:
    void requireOpen(const char *operation) const;
    bool isOpen() const { return m_reader != nullptr; }
    bool streamOver() const;
    bool cutOff() const;
    QString streamError() const;
    int64_t currentFrame() const;
    int64_t framesPlayed() const;
    void haltStream();
    void record(const QString &error);

    QByteArray m_fileName;
    std::unique_ptr<AudioOutput> m_output;
    // Made at Open for the file's format: it renders each play, on the output's thread.
    std::unique_ptr<PlayRender> m_render;
    // Reads the open file for each play, into the render's window.
    std::unique_ptr<MusicReader> m_reader;
    StreamFormat m_format;
    int64_t m_frames = 0;
    int m_lengthMs = 0;
    uint64_t m_plays = 0; // plays begun, the number of the one under way
    std::atomic<int> m_tempo{NormalTempo};
    // The music frame the current or last stream began at (while stopped: the position).
    int64_t m_base = 0;
    // A stream was started and poll() has not yet seen it end.
    bool m_playing = false;
    // Frames of that stream played (stream frames, not music frames), as the last poll() read
    // them.
    int64_t m_heard = 0;
    QString m_lastError;
    int m_stopMs = -1;
    int m_fadeMs = 0;
};

} // namespace Audio
