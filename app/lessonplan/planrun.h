// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "planchoice.h"

#include <audio/mediaplayer.h>
#include <beats/grid.h>
#include <plan/plays.h>
#include <plan/session.h>

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <QTimer>
#include <functional>

#include <optional>

class QShortcut;
class TForm1;
namespace FsWorker {
class Asker;
}
namespace Toolkit {
class TAnnouncer;
}
namespace Loudness {
class Analyser;
struct Outcome;
} // namespace Loudness

// The lesson plan open in the window, and its run: the item on standby shown in the window as
// a choice by hand shows it, GO (what starts a play) playing it from its start time, the next
// item on standby when that play ends, Page Down / Page Up (and Next / Previous from afar)
// moving the standby, the stop time of an item, and a second GO from a key or a remote within
// half a second refused. It follows the window through its signals and acts through the
// window's commands; the plan itself (its document, edits, saving) is its Plan::Session.
//
// After a choice by hand while a plan is open (another variant, folder or music), GO plays that
// choice, as always, and the plan does not count it; the first Next or Previous then brings the
// plan back: the standby item is shown again, where it was, without moving (a play by hand
// stops), and the next press moves it.
//
// Items whose file cannot play are passed over when they would come on standby, and the line
// of the plan says the first and how many more.
//
// A plan's item that plays ends with its plan: another plan opened, or a new one, stops it. A
// play by hand goes on.
//
// What an item's play is belongs to that play (Audio::PlayOptions through the window's start):
// its start, stop time and fade, its tempo (also set on the window when the item comes on
// standby), its gain (its own, and with the plan's "niveaux égalisés" the one that brings its
// measured loudness to the target) and its repeat of eight-counts (mapped on its beat grid). A
// play by hand has none of them. A tempo changed while an item plays is that item's new tempo.
//
// Items that follow: after an item's play ends by itself (its music's end or its stop time, the
// fade done; not a stop asked), the next one that has a follow plays by itself that many
// seconds later; an item's pre-wait is a wait before its sound, after a GO from a key or a
// remote or a follow (a click on the window plays at once). The line counts each wait down
// ("suivant dans 4 s"). A GO during a wait plays the item at once; Stop, Next, Previous or a
// row picked end the wait (the last two then move the standby as they do). R while a variant
// plays repeats the phrase now playing (on its beat grid); R again lets it go on at its end.
class PlanRun : public QObject
{
    Q_OBJECT
public:
    explicit PlanRun(TForm1 &form);
    // How an item with a count-in starts (the counts part gives it): that many beats, then the
    // music; whether a play began. Without it, or when it cannot count in, the item plays at once.
    void setCountIn(std::function<bool(int beats)> countIn) { m_countIn = std::move(countIn); }
    ~PlanRun() override;

    // --- What code that follows the plan reads.
    const Plan::Session &session() const { return m_session; }
    bool isOpen() const { return m_session.isOpen(); }
    const Plan::Document &document() const { return m_session.document(); }
    const Plan::Runner &runner() const { return m_session.runner(); }
    // Where the plan is saved; empty for a new plan not saved yet.
    QByteArray path() const { return m_session.path(); }
    // The plan's name: #PLAYLIST:, else its file's name without ".m3u8", else "Programme".
    QString name() const { return m_session.name(); }
    // The file of an item, as the window names files (under its name now, once followed).
    QByteArray file(int index) const { return m_session.file(index); }
    // Played at least once since the plan was opened (kept through moves of the rows).
    bool played(int index) const { return m_session.played(index); }
    // Grows when rows are added, moved or removed, or another plan is opened.
    int revision() const { return m_session.revision(); }
    // Why an item cannot play, in French; empty when it can (as far as known yet).
    QString problem(int index) const { return m_session.problem(index); }
    // What a rule made of the item's times once its music's length was read (a start beyond
    // the end ...), in French; empty when nothing or while the length is not known.
    QStringList notes(int index) const { return m_session.notes(index); }
    // "3/12 Pliés", and with the music as a remote shows it: "3/12 Pliés — Valse lente 90".
    // A label is cut at LabelChars characters.
    QString itemLine(int index) const;
    QString itemTitle(int index) const;
    static constexpr int LabelChars = 80;
    // What the line of the plan in the window says (the window shows it cut to its room).
    QString line() const { return m_line; }
    // The window shows the standby item as its choice (no choice by hand since).
    bool standbyShown() const;
    // A plan's item plays.
    bool planPlaying() const { return runner().playing() >= 0; }
    // Wall-clock time left of the item that plays, to its stop time or the music's end, at the
    // tempo it plays at; -1 when none.
    int timeLeftMs() const;
    // A wait before a play (a follow or a pre-wait) is counting down: its milliseconds left,
    // -1 when none.
    int waitLeftMs() const;
    // The pass of the repeat under way (1 for its first) and their number (0: until the next
    // GO); 0 and 0 when none.
    int repeatPass() const { return m_repeat ? m_pass : 0; }
    int repeatPasses() const { return m_repeat ? m_passes : 0; }
    // What the line says beyond the item while a wait counts down ("suivant dans 4 s") and
    // while a repeat plays ("répétition 2/4", or "répétition 2" until the next GO); empty
    // otherwise. Each changes once a second at most.
    QString waitText() const;
    QString repeatText() const;
    // What the play of an item is (its options for the window's start).
    Audio::PlayOptions playOptions(int index) const;
    // Why an item's repeat cannot be played (no grid, phrases it does not have), in French;
    // empty when it can or has none.
    QString repeatProblem(int index) const;
    // Whether next() / previous() would do something: Previous onto an item known not to
    // play would only come back, and does not count.
    bool canGoNext() const;
    bool canGoPrevious() const;

    // --- The run.
    void next();
    void previous();
    // A row picked: it comes on standby (at once while nothing plays).
    void setStandby(int index);
    // Plays an item from its start point (as GO on it on standby).
    void listen(int index);

    // --- Opening, editing and saving.
    // Opens the plan at path; a French message when it is no plan (the plan open stays).
    // Warnings (lines skipped, values taken by a rule, repeats the music's beat grid does not
    // have, which are dropped) are in warnings() afterwards.
    QString open(const QByteArray &path);
    QStringList warnings() const { return m_session.warnings() + m_repeatWarnings; }
    // A new plan with no items and no file yet.
    void openNew();
    // "Ajouter au programme": the chosen variant at the end of the plan (a new plan when none
    // is open), with the start point the window showed before the variants' menu was opened
    // for it (else the one it shows). Empty when added, else why not, in French (no variant
    // chosen, its file missing, an item plays).
    QString addChosen();
    // Edits of the open plan. Rows are not moved, added or removed while a plan's item plays.
    bool canRearrange() const { return m_session.canRearrange(); }
    void moveItem(int from, int to);
    void removeItem(int index);
    void setLabel(int index, const QString &label);
    void setTimes(int index, int startMs, int stopMs, int fadeMs);
    // Its tempo, count-in, repeat, follow, pre-wait and gain (see Plan::Session::setSettings).
    // A repeat the music cannot play is refused: the answer says why, in French (else empty).
    QString setSettings(int index, const Plan::Item &settings);
    void setLevels(bool matched, double targetLufs);
    void setName(const QString &name);
    bool modified() const { return m_session.modified(); }
    // The file was changed by someone else since it was opened or last saved here (an
    // unreadable file is not: saving then says it is unreadable).
    bool changedOnDisk() const { return m_session.changedOnDisk(); }
    // Saves to path (to path() when empty, which becomes the plan's); the outcome tells a
    // refusal's kind (read-only, changed on disk ...) and its French message. To path() it
    // saves only while the file is still what was opened or last saved, unless told to
    // overwrite another's changes; a file marked read-only is never replaced.
    Plan::SaveOutcome saveTo(const QByteArray &path, bool overwriteChanges = false);
    // The same, giving only the message (empty when saved).
    QString save(bool overwriteChanges = false);
    QString saveAs(const QByteArray &path, bool overwriteChanges = false);

Q_SIGNALS:
    // Anything of the above changed: the plan, the standby, a play, the time left.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window's start point as the variants' menu was opened, for "Ajouter au programme".
    struct MenuStart
    {
        PlanChoice choice;
        int startMs;
    };

    void afterOpening(bool itemWasPlaying);
    // The rows changed: the standby item stays shown when it was.
    void afterRearranging(bool shown);
    void step(bool forward);
    // Puts the runner's standby item into the window, passing over what cannot play.
    void showStandby();
    // The start point and the stop time of the standby item, in the window and its player.
    void applyStandbyPoints();
    void stopWindowPlay();
    void startWindowPlay();
    // The plan's own start of the standby item, with its options.
    void playStandby();
    void startWait(int ms, bool preWait);
    void endWait();
    void waitDone();
    void optionsAsked(Audio::PlayOptions &options);
    void stopAsked();
    void tempoChanged();
    void repeatKey();
    void measureLevels();
    void measured(const QByteArray &wav, const Loudness::Outcome &outcome);
    std::optional<Plan::RepeatSpan> repeatOf(int index, QString *why = nullptr) const;
    // The start point before a menu's press chooses the row again, for "Ajouter au programme".
    void noteMenuStart();
    // The chosen variant's length, read off the window's thread at each change while it does
    // not play, so that a menu opened on it has it at once.
    void readChosenLength();
    void readLength(const PlanChoice &chosen, bool forMenu);
    void goAsked(bool &allow);
    void playStarted();
    void playEnded();
    void ticked();
    void windowChanged();
    void updateLine();
    void edited();

    TForm1 &m_form;
    Plan::Session m_session;
    Plan::GoGuard m_guard;
    QElapsedTimer m_clock;
    std::optional<PlanChoice> m_shown; // what the window was given for the standby item
    QString m_skipped; // the items passed over as they would have come on standby, and why
    QString m_line;
    int m_room = -1; // the width the line was cut to
    std::optional<MenuStart> m_menuStart;
    bool m_menuOpen = false; // from the menu's opening until its entry has run
    struct ChosenLength
    {
        PlanChoice choice;
        int lengthMs; // -1: it cannot be played
    };
    std::optional<ChosenLength> m_chosenLength;
    bool m_starting = false; // this starts the play of the runner's playing item itself
    bool m_cutting = false; // this stops a play itself and tells the runner on its own
    bool m_stopping = false; // the stop at a stop time is on its way
    QList<QShortcut *> m_keys; // Page Down and Page Up, only while a plan is open
    // What the plan's play under way was started with.
    Audio::PlayOptions m_play;
    std::function<bool(int beats)> m_countIn;
    // Its end heard (m_clock's ms) when it ended by itself, for the follow's wait; -1 when not.
    qint64 m_endedAt = -1;
    int m_lastPositionMs = 0; // at the last tick, with its time
    qint64 m_lastTickAt = 0;
    // The wait before a play.
    QTimer m_wait;
    QTimer m_waitLine; // the line's countdown, once a second
    qint64 m_waitUntil = -1;
    bool m_preWaiting = false; // the wait is the standby item's pre-wait (its sound comes next)
    // The repeat of the play under way, its pass and their number.
    std::optional<Plan::RepeatSpan> m_repeat;
    int m_pass = 0;
    int m_passes = 0;
    QShortcut *m_repeatKey = nullptr;
    Loudness::Analyser *m_analyser = nullptr;
    // The beat grid of each file a repeat was mapped on, read once while the plan is open.
    mutable QHash<QByteArray, Beats::Grid> m_grids;
    QStringList m_repeatWarnings; // the repeats dropped as the plan was opened
    Toolkit::TAnnouncer *m_announcer; // says each new standby item to screen readers
    FsWorker::Asker *m_disk; // the length of the variant a menu opens on
    QString m_announced;
};
