// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fadeout.h"
#include "musicwindow.h"
#include "playtimeline.h"
#include "streamformat.h"
#include "tempostretcher.h"

#include <QByteArray>

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Audio {

class MusicReader;

// The sound of a play, rendered on the audio thread as the device asks for it from the music
// that the reader's thread decoded ahead into the window (it never touches the file itself):
// the music as decoded (bit for bit) while the tempo is 100 %, else through the stretcher, the
// pitch kept.
// The tempo is read live at each block from the atomic it was given, so the last request is the
// one that plays, a block later at most.
//
// Into and out of the stretcher, the plain sound and the stretched one are crossfaded over
// 10 ms: the stretcher is started on the music that leads up to the frame reached (its start
// pad) and its start delay dropped, so both begin on the same music frame. Two such switches
// are at least 50 ms apart, so that a burst of requests across 100 % cannot make the sound
// stutter; a tempo change while stretched goes straight to the stretcher.
//
// Frames here count in the order the music is heard (MusicWindow's feed frames: the music's
// own frames but for a repeat's wraps). The timeline says which music frame each frame of the
// stream is, for the position.
//
// An output that holds much sound ahead of what is heard can take back what it has not played:
// rewind() goes back to a stream frame rendered before (up to RewindMs back) and renders
// again from it, at the tempo asked now and with the repeat asked now; the output crossfades the
// old sound into the new there. The window keeps enough music behind the render for that.
//
// When the music the device asks for is not decoded yet (the reader blocked on a stalled file),
// the render first asks the device to come back in a moment (AskAgain), a few times; then the
// stream goes on with silence and the position holds, a block at a time (the device asks again
// once it has played it); once that has lasted half a second of
// sound (five seconds before the play's first music, which the reader may still be fetching),
// the play is lost: stalled() becomes true and the stream ends there. A device that says it waits
// for its source (a test device) is never given that silence: the render waits for the reader
// instead, so that what it plays never depends on the threads' timing.
class PlayRender
{
public:
    // Allocates all it will need for this format, the window's `ahead` frames included;
    // nothing is allocated after.
    PlayRender(const StreamFormat &format, int64_t ahead);

    // The window that the reader decodes into.
    std::shared_ptr<MusicWindow> window() const { return m_window; }

    // A new play, number `play` of the window, from music frame `start`, at *tempo's value
    // (percent) from its first frame; the reader is woken when the render posts a change to
    // it. `patient`: wait for the reader rather than play silence. Not while a stream renders.
    void begin(uint64_t play, int64_t start, const std::atomic<int> *tempo, MusicReader *reader,
               bool patient);
    // After begin(): the stream opens with `leadIn` (samples of the stream's format, may be
    // null) mixed in from its first frame, the music coming `musicAfter` frames later.
    void leadWith(std::shared_ptr<const QByteArray> leadIn, int64_t musicAfter);
    // A new repeat for the play under way, from any thread: it applies from the music not yet
    // decoded (a few tenths of a second ahead of what is heard).
    void askRepeat(const Repeat &repeat);
    // Fills data with up to maxBytes (whole frames); 0 once the music has ended, or the play was
    // lost waiting for it; AskAgain when the music it needs is not decoded yet (the reader just
    // begun, or reading again after a repeat's change): in a few ms it most often is. Fewer
    // bytes than asked when the music stops there, or what it gave ends with silence for music
    // that stays late.
    static constexpr int64_t AskAgain = -1;
    int64_t render(char *data, int64_t maxBytes);
    // On the rendering thread, between two render() calls: the next frame rendered is stream
    // frame `out`, one rendered before. False when that is too far back (nothing changes).
    bool rewind(int64_t out);

    const PlayTimeline &timeline() const { return m_timeline; }
    // From any thread: the play was lost because the music did not come in time.
    bool stalled() const { return m_stalled.load(std::memory_order_acquire); }

private:
    enum class Mode { Plain, Stretched, ToStretched, ToPlain };

    // What these return: frames rendered, 0 at the music's end, Late when the music they need
    // is not decoded yet.
    static constexpr int64_t Late = -1;

    void steer();
    int64_t frontier() const;
    double musicNow() const;
    double feedNow() const;
    void mark(double music, double feed, double pace);
    int64_t waitOrFill(char *out, int64_t frames);
    double musicAt(double feed) const;
    void mixLeadIn(char *out, int64_t first, int64_t frames) const;
    void stretchFrom(int64_t frame, int tempo);
    int64_t renderPlain(char *out, int64_t frames);
    int64_t renderStretched(char *out, int64_t frames);
    int64_t renderCrossfade(char *out, int64_t frames);
    // Makes at least `frames` stretched frames ready (fewer only where the music has ended);
    // false when the music it needs is not decoded yet.
    bool pullStretched(int64_t frames);
    int64_t stretchedLeft() const;
    double pace() const { return double(m_tempo) / 100.0; }
    // Writes stretched frames (ready ones, from the first) as the stream's samples, mixed with
    // the plain ones in m_plain by the weight the stretched sound has at each frame.
    void writeStretched(char *out, int64_t frames, bool mixPlain);

    StreamFormat m_format;
    int m_frameBytes;
    int64_t m_fadeFrames; // the crossfade's length
    int64_t m_holdFrames; // the least time between two switches
    std::shared_ptr<MusicWindow> m_window;
    TempoStretcher m_stretcher;
    PlayTimeline m_timeline;
    // The same runs in feed frames: where a rewind starts the music again.
    PlayTimeline m_feedline;
    int64_t m_rewindFrames = 0;
    const std::atomic<int> *m_request = nullptr;
    MusicReader *m_reader = nullptr;
    uint64_t m_play = 0;
    bool m_patient = false;
    bool m_windowReady = false; // the window holds this play
    bool m_heardMusic = false;
    bool m_lost = false;
    int64_t m_dry = 0; // frames of silence in a row, waiting for the music
    std::atomic<bool> m_stalled{false};
    std::mutex m_repeatLock; // never waited for in the audio thread (try_lock)
    Repeat m_repeatAsked;
    std::atomic<bool> m_repeatNew{false};
    // The last repeat posted to the window, and the frontier it was posted at: a rewind behind
    // that frontier posts it again from the new one.
    Repeat m_posted;
    int64_t m_postedAt = INT64_MIN;
    bool m_repost = false;
    int m_asks = 0; // AskAgain answers in a row

    Mode m_mode = Mode::Plain;
    int m_tempo = 100; // the stretcher's
    int64_t m_out = 0; // stream frames rendered
    int64_t m_plainAt = 0; // the next music frame of the plain sound
    int64_t m_feedAt = 0; // the next music frame given to the stretcher
    double m_stretchedAt = 0; // the music frame of the next stretched frame ready
    int64_t m_discard = 0; // output of the stretcher still to drop
    int64_t m_fadeLeft = 0;
    int64_t m_hold = 0;

    // Planar buffers of the stretcher's input and output; the plain frames of a crossfade.
    std::vector<std::vector<float>> m_in, m_ready;
    std::vector<float *> m_inPointers, m_readyPointers;
    int64_t m_readyFrom = 0, m_readyCount = 0;
    std::vector<char> m_plain;
    std::shared_ptr<const QByteArray> m_leadIn;
    int64_t m_musicAfter = 0;
    int64_t m_start = 0;
};

} // namespace Audio
