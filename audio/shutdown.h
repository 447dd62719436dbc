// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Audio {

class SinkAudioOutput;

// Call once the event loop has ended, before the window (and its TMediaPlayer) is destroyed:
//
//     const int result = app.exec();
//     Audio::shutdownAudio();
//
// It stops every play, closes every output's connection to the audio server and lets events run
// for about settleMs more, so that no stream is open, nor an event of one pending, when the
// window and the process go: a client library torn down in the middle of a stream at exit can
// abort. A player used afterwards connects again.
void shutdownAudio(int settleMs = 100);

// Bookkeeping for shutdownAudio(): every SinkAudioOutput registers itself while it lives.
void registerOutput(SinkAudioOutput *output);
void unregisterOutput(SinkAudioOutput *output);

} // namespace Audio
