// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "streamformat.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace Audio {

// Where a stream's samples come from: fills data with up to maxBytes (whole frames) and returns
// how many bytes it gave; 0 means there is nothing more to play, a negative value that it has
// nothing yet (its music is being read again): ask again in a moment. Fewer bytes than asked
// are not an end either: the rest comes when asked again.
using SampleSource = std::function<qint64(char *data, qint64 maxBytes)>;
// Makes the source give stream frame `frame` next, a frame it gave before (the output will play
// it again from there); false when it cannot go back that far, and nothing changed.
using SourceRewind = std::function<bool(qint64 frame)>;
// How far back, in milliseconds of the stream, an output may ask its source to go: what the
// real output holds (a second) and a margin. Both sides keep that much at 192 kHz too, so no more.
constexpr int RewindMs = 1250;

// The device that TMediaPlayer plays through. The program always uses SinkAudioOutput; tests can
// hand the player a VirtualAudioOutput, whose clock they move themselves.
//
// A stream runs from start() to stop(). While it runs, the output asks the source for samples by
// itself whenever it has room, possibly on a thread of its own (the real output does), but never
// once stop() has returned; its clock, playedUSecs(), counts the sound it has actually played
// since start(), never the time that went by.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;

    // Gets the device ready for this format, at Open, so that a start soon after is quick.
    // False, with a message for the user in *why, when there is no device or it refuses the format.
    virtual bool prepare(const StreamFormat &format, QString *why) = 0;
    // Starts a new stream; its clock starts at 0. False when the device cannot start (errorText()).
    // rewind, when given, lets renderAgain() take back what the device holds.
    virtual bool start(SampleSource source, SourceRewind rewind = {}) = 0;
    // What the source gives has changed from the frame it is at (a new tempo, a new repeat): an
    // output that holds much sound ahead of what is heard takes back what it has not played yet,
    // soon after, and asks the source for it again, so that the change is heard at once. Any
    // thread may call it; an output that holds little does nothing.
    virtual void renderAgain() { }
    // Ends the stream at once and drops what it still held; the clock goes back to 0.
    virtual void stop() = 0;
    // At Close: ends the stream and forgets the format; prepare() comes again before the next
    // start(). The device itself may stay open for the next file (the real output keeps its
    // sink, so that the next Open is quick, until shutdownAudio() or a change of format).
    virtual void release() = 0;

    // Microseconds of this stream's sound that the device has played. After failed() it keeps
    // the last value it had.
    virtual qint64 playedUSecs() const = 0;
    // The source had nothing more and the device has played everything it was given.
    virtual bool finished() const = 0;
    // The device failed under the stream (the audio server went away, say).
    virtual bool failed() const = 0;
    // What went wrong last, for the record; empty when nothing did.
    virtual QString errorText() const = 0;

    // Whether the device may wait for its source when the source's music is late. A real device
    // never does: it is given silence meanwhile (the player's reader is blocked on the file, say).
    // A test device can, so that what it plays never depends on the threads' timing.
    virtual bool waitsForSource() const { return false; }
};

} // namespace Audio
