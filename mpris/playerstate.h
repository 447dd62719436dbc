// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Mpris {

// The music that plays, or else the one a start would play, as a desktop's sound menu shows it.
struct Track
{
    QString title; // the music and the variant, as the window's title shows them
    QString album; // the folder
    QString url; // a file URL, percent-encoded from the file name's bytes
    int64_t lengthUs = -1; // -1 while the file cannot be read
    // What the window's line says of it beyond its name: a wait counting down ("suivant dans
    // 4 s"), a repeat's pass ("répétition 2/4"); none most of the time.
    QStringList comment = {};
    bool operator==(const Track &) const = default;
};

// What the window shows at one moment.
struct Snapshot
{
    bool playing = false;
    bool chosen = false; // a music is chosen: a start would play it
    Track track;
    // A lesson plan is open and has an item after / before the one on standby or playing.
    bool canGoNext = false;
    bool canGoPrevious = false;
    // The live tempo, as a fraction of the chosen variant's (1 plays it as it is).
    double rate = 1.0;
    bool operator==(const Snapshot &) const = default;
};

// The window's own paths, for requests from afar. Positions are in microseconds.
class Controls
{
public:
    virtual ~Controls() = default;
    // A message waits for the user: a request now would stack a second one.
    virtual bool busy() const = 0;
    // What a click on the window's background does while nothing plays.
    virtual void play() = 0;
    // What the click that stops does.
    virtual void stop() = 0;
    // What a press on the bar does at the pixel of that position (0..the track's length).
    virtual void seek(int64_t positionUs) = 0;
    // While playing, where the music is; else where a start would begin.
    virtual int64_t positionUs() const = 0;
    virtual void raise() = 0;
    virtual void quit() = 0;
    // The next or previous item of a lesson plan (asked only when the snapshot says it can).
    virtual void next() { }
    virtual void previous() { }
    // The live tempo, a fraction of the variant's, already kept to [MinimumRate, MaximumRate].
    virtual void setRate(double) { }
};

// The live tempo's range, as fractions of the variant's tempo.
constexpr double MinimumRate = 0.75;
constexpr double MaximumRate = 1.25;

// The player as remote controls see it: fed with the window's snapshots, it tells which
// properties changed, and turns requests into the window's own paths, with the rules of the
// media player protocol (no effect where a request does not apply, positions kept to the track).
class PlayerState : public QObject
{
    Q_OBJECT
public:
    explicit PlayerState(Controls &controls, QObject *parent = nullptr);

    // The window's side: what it shows now. Emits changed() with the names that differ.
    void update(const Snapshot &now);
    // The window's side: the play jumped (by the window's own controls).
    void jumped() { Q_EMIT seeked(positionUs()); }

    bool playing() const { return m_now.playing; }
    // A start is possible, and so is the stop that the pause stands for.
    bool canPlay() const { return canPlayIn(m_now); }
    bool canPause() const { return hasTrackIn(m_now); }
    bool canSeek() const { return canSeekIn(m_now); }
    bool hasTrack() const { return hasTrackIn(m_now); }
    bool canGoNext() const { return m_now.canGoNext; }
    bool canGoPrevious() const { return m_now.canGoPrevious; }
    const Track &track() const { return m_now.track; }
    double rate() const { return m_now.rate; }
    // An object path under the program's own prefix, new for each file; empty without a track.
    QString trackId() const;
    int64_t positionUs() const { return m_controls.positionUs(); }
    bool busy() const { return m_controls.busy(); }

    // Requests from afar. The program has no pause: Pause stops.
    void playPause();
    void play();
    void pause();
    void stop();
    // No effect where CanGoNext / CanGoPrevious is false.
    void next();
    void previous();
    // Moves by an offset from the position, kept within the track.
    void seek(int64_t offsetUs);
    // Goes to a position of the given track; a stale track or a position outside it is ignored.
    void setPosition(const QString &trackId, int64_t positionUs);
    // A new live tempo: refused (nothing changes) unless a finite number within
    // [MinimumRate, MaximumRate]; taken to the nearest whole percent.
    void setRate(double rate);
    void raise() { m_controls.raise(); }
    void quit() { m_controls.quit(); }

Q_SIGNALS:
    // Names of the player's properties whose values changed.
    void changed(const QStringList &properties);
    // The position jumped: the new position.
    void seeked(int64_t positionUs);

private:
    static bool canPlayIn(const Snapshot &s) { return s.chosen; }
    static bool hasTrackIn(const Snapshot &s) { return s.chosen || s.playing; }
    static bool canSeekIn(const Snapshot &s) { return hasTrackIn(s) && s.track.lengthUs >= 0; }
    void seekTo(int64_t positionUs);

    Controls &m_controls;
    Snapshot m_now;
    int m_trackNumber = 0;
};

} // namespace Mpris
