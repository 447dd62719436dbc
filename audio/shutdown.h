#pragma once

namespace Audio {

class SinkAudioOutput;

// Call once the event loop has ended, before the window (and its TMediaPlayer) is destroyed:
//
//     const int result = app.exec();
//     Audio::shutdownAudio();
//
// It stops every play, deletes every QAudioSink of the process and lets events run for about
// settleMs more. Destroying a sink right before the process exits aborts inside the audio
// server's client library in a fair share of runs; deleting it and letting the event loop turn
// for about 100 ms first was measured to end cleanly. A player used afterwards makes a new sink.
void shutdownAudio(int settleMs = 100);

// Bookkeeping for shutdownAudio(): every SinkAudioOutput registers itself while it lives.
void registerOutput(SinkAudioOutput *output);
void unregisterOutput(SinkAudioOutput *output);

} // namespace Audio
