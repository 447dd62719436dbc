// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "planchoice.h"

#include <plan/planfile.h>
#include <plan/playback.h>
#include <plan/runner.h>

#include <QElapsedTimer>
#include <QObject>

class QShortcut;
class TForm1;
namespace Toolkit {
class TAnnouncer;
}

// The lesson plan open in the window, and its run: the item on standby shown in the window as
// a choice by hand shows it, GO (what starts a play) playing it from its start time, the next
// item on standby when that play ends, Page Down / Page Up (and Next / Previous from afar)
// moving the standby, the stop time of an item, and a second GO from a key or a remote within
// half a second refused. It follows the window through its signals and acts through the
// window's own handlers.
//
// After a choice by hand while a plan is open (another variant, folder or music), GO plays that
// choice, as always, and the plan does not count it; the first Next or Previous then brings the
// plan back: the standby item is shown again, where it was, without moving (a play by hand
// stops), and the next press moves it.
//
// Items whose file cannot play are passed over when they would come on standby, and the line
// of the plan says which and why.
class PlanRun : public QObject
{
    Q_OBJECT
public:
    explicit PlanRun(TForm1 &form);
    ~PlanRun() override;

    // --- What code that follows the plan reads.
    bool isOpen() const { return m_open; }
    const Plan::Document &document() const { return m_document; }
    const Plan::Runner &runner() const { return m_runner; }
    // Where the plan is saved; empty for a new plan not saved yet.
    QByteArray path() const { return m_path; }
    // The plan's name: #PLAYLIST:, else its file's name without ".m3u8", else "Programme".
    QString name() const;
    // The file of an item, as the window names files.
    QByteArray file(int index) const { return m_files.value(index); }
    // Played at least once since the plan was opened (kept through moves of the rows).
    bool played(int index) const { return m_played.value(index); }
    // Grows when rows are added, moved or removed, or another plan is opened.
    int revision() const { return m_revision; }
    // Why an item cannot play, in French; empty when it can (as far as known yet).
    QString problem(int index) const { return m_problems.value(index); }
    // What a rule made of the item's times once its music's length was read (a start beyond
    // the end ...), in French; empty when nothing or while the length is not known.
    QStringList notes(int index) const;
    // "3/12 Pliés", and with the music as a remote shows it: "3/12 Pliés — Valse lente 90".
    QString itemLine(int index) const;
    QString itemTitle(int index) const;
    // What the line of the plan in the window says.
    QString line() const { return m_line; }
    // The window shows the standby item as its choice (no choice by hand since).
    bool standbyShown() const;
    // A plan's item plays.
    bool planPlaying() const { return m_runner.playing() >= 0; }
    // Time left of the item that plays, to its stop time or the music's end; -1 when none.
    int timeLeftMs() const;
    // Whether next() / previous() would do something.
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
    // Warnings (lines skipped, values taken by a rule) are in warnings() afterwards.
    QString open(const QByteArray &path);
    QStringList warnings() const { return m_warnings; }
    // A new plan with no items and no file yet.
    void openNew();
    // "Ajouter au programme": the chosen variant with the current start point, at the end of
    // the plan (a new plan when none is open). False when no variant is chosen.
    bool addChosen();
    // Edits of the open plan. Rows are not moved, added or removed while a plan's item plays.
    bool canRearrange() const { return m_open && !planPlaying(); }
    void moveItem(int from, int to);
    void removeItem(int index);
    void setLabel(int index, const QString &label);
    void setTimes(int index, int startMs, int stopMs, int fadeMs);
    void setName(const QString &name);
    bool modified() const { return m_modified; }
    // The file was changed by someone else since it was opened or last saved here.
    bool changedOnDisk() const;
    // Saves to path() (saveAs: to another path, which becomes the plan's); a French message
    // when it failed, and the file is then as it was. To path() it saves only while the file
    // is still what was opened or last saved, unless told to overwrite another's changes.
    QString save(bool overwriteChanges = false);
    QString saveAs(const QByteArray &path, bool overwriteChanges = false);

Q_SIGNALS:
    // Anything of the above changed: the plan, the standby, a play, the time left.
    void changed();

private:
    void takeDocument(const QByteArray &path, Plan::Document document);
    // The rows changed: the run starts again with standby on that row, the window unchanged.
    void restart(int standby);
    void notePlayed();
    // The start point and the stop time of the standby item, in the window and its player.
    void applyStandbyPoints();
    void step(bool forward);
    // Puts the runner's standby item into the window, passing over what cannot play.
    void showStandby();
    bool checkPlayable(int index);
    Plan::Playback playbackOf(int index) const;
    void stopWindowPlay();
    void startWindowPlay();
    void goAsked(bool &allow);
    void playStarted();
    void playEnded();
    void ticked();
    void windowChanged();
    void updateLine();
    void edited();

    TForm1 &m_form;
    bool m_open = false;
    QByteArray m_path;
    Plan::Document m_document;
    QList<QByteArray> m_files; // each item's file, as the window names files
    QStringList m_problems; // why each item cannot play; empty when it can
    QList<int> m_lengths; // each item's music's length in ms, -1 until read
    QList<bool> m_played;
    int m_revision = 0;
    QStringList m_warnings;
    Plan::Runner m_runner;
    Plan::GoGuard m_guard;
    QElapsedTimer m_clock;
    std::optional<PlanChoice> m_shown; // what the window was given for the standby item
    QString m_skipped; // the items passed over as they would have come on standby, and why
    QString m_line;
    bool m_modified = false;
    QByteArray m_bytes; // the file as it was opened or last saved; null for none
    bool m_starting = false; // this starts the play of the runner's playing item itself
    bool m_cutting = false; // this stops a play itself and tells the runner on its own
    bool m_stopping = false; // the stop at a stop time is on its way
    QList<QShortcut *> m_keys; // Page Down and Page Up, only while a plan is open
    Toolkit::TAnnouncer *m_announcer; // says each new standby item to screen readers
    QString m_announced;
};
