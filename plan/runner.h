// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>

namespace Plan {

// The cue-list rules of a class: one item on standby, one GO that plays it; when its play ends
// the next item comes on standby, not playing; after the last one the plan is finished. Pure
// logic: the window feeds it events and does what it answers.
//
// While an item plays, standby() stays the item that plays, unless a row is picked by hand
// (setStandby) meanwhile: then that row is what comes on standby when the play ends.
class Runner
{
public:
    void reset(int count); // a plan of count items opened: standby = 0, none played
    int count() const { return m_count; }
    int standby() const { return m_standby; } // the item on standby, -1 when finished or empty
    int playing() const { return m_playing; } // the item that plays, -1 when none
    bool played(int index) const; // played at least once in this run
    bool finished() const { return m_finished; } // all done: after the last item's play ended
    // Whether next()/previous() would do something (MPRIS CanGoNext/CanGoPrevious): false at
    // the end / the start, and on an empty plan. Once finished, previous() brings back the last.
    bool canGoNext() const;
    bool canGoPrevious() const;

    // What the window must do after an event, decided by the rules.
    enum class Action { Nothing, Play, Stop, ChooseStandby };
    // GO (click, F5, play key, MPRIS Play/PlayPause). While stopped: Play the standby item
    // (playing() becomes it); Nothing once finished or on an empty plan. While playing: Stop;
    // the runner changes nothing then, the window calls ended() when the sound has stopped.
    Action go();
    // The play of playing() ended (end of music, stop time, a stop): it is marked played,
    // the next one comes on standby (ChooseStandby), or the plan is finished (Nothing).
    // Nothing either when no play was going on.
    Action ended();
    // Next/Previous: while stopped move the standby (ChooseStandby; Nothing at the ends);
    // while playing: the current play ends and the next/previous item plays (Play), Nothing at
    // the ends (MPRIS: no effect when CanGoNext/CanGoPrevious is false). On Play the runner has
    // already counted the cut play as ended and playing() is the new item: the window starts
    // it in place of the old one and must NOT call ended() for the play it cut.
    Action next();
    Action previous();
    // A row picked in the editor / by hand: it comes on standby (after the play, when one is
    // going on); the plan is no longer finished. An index outside the plan is ignored.
    void setStandby(int index);
    // Moves standby past items that cannot play (missing, not a WAV file ...); when none is
    // left the plan is finished. Not while playing: the play's item stays as it is.
    void skipUnplayable(std::function<bool(int)> playable);

private:
    void markPlayed(int index);

    int m_count = 0;
    int m_standby = -1;
    int m_playing = -1;
    bool m_finished = false;
    QList<bool> m_played;
};

// Two GOs from a key or a remote within 500 ms: the second is ignored. The gap is counted from
// the last GO that counted, so a remote pressed three times quickly still gives two GOs a
// half-second apart at most. A clock that went back counts as a new start.
class GoGuard
{
public:
    static constexpr qint64 MinimumGapMs = 500;
    bool accept(qint64 nowMs); // true when this GO counts; remembers it

private:
    bool m_any = false;
    qint64 m_lastMs = 0;
};

} // namespace Plan
