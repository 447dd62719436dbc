// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plan/choice.h"
#include "plan/planfile.h"
#include "plan/playback.h"
#include "plan/runner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Plan {

// What a save came to. Saved, or why not: a message in French, and the kind of refusal for
// the editor to offer what fits (rouvrir for ChangedOnDisk, "Enregistrer sous…" for ReadOnly).
enum class SaveStatus {
    Saved,
    NoPath, // a new plan with no file yet: ask where to save it
    ChangedOnDisk, // changed, gone, or appeared there since it was read: overwrite only if asked
    Unreadable, // the file on disk cannot be read, so whether it changed cannot be told
    ReadOnly, // the file is marked read-only: it is not replaced
    Failed, // the writer could not save (a full disk, a backup not ours ...)
};
struct SaveOutcome
{
    SaveStatus status = SaveStatus::Saved;
    QString message; // empty when saved
    bool saved() const { return status == SaveStatus::Saved; }
};

// The plan open for a class, without a window: its document and where it is saved, each
// item's file as the window names files and what is known of it (why it cannot play, its
// music's length, played or not), the run's standby and GO rules (Runner), the edits of the
// rows, the modified flag, and saving with the "changed on disk" check.
//
// An item names a variant of a music: when "Par défaut" has renamed its file since (the default
// marker, library/naming.h), follow() finds it under its name now, and the next save writes
// that name.
class Session
{
public:
    bool isOpen() const { return m_open; }
    // Where the plan is saved; empty for a new plan not saved yet.
    QByteArray path() const { return m_path; }
    const Document &document() const { return m_document; }
    int count() const { return int(m_files.size()); }
    // The plan's name: #PLAYLIST:, else its file's name without ".m3u8", else "Programme".
    QString name() const;
    // The file of an item, as the window names files (as last followed).
    QByteArray file(int index) const { return m_files.value(index); }
    // The item's label, else its fallback name (plan/choice.h).
    QString label(int index) const;
    // Why an item cannot play, in French; empty when it can (as far as known yet).
    QString problem(int index) const { return m_problems.value(index); }
    // The item's music's length in ms, -1 until read.
    int lengthMs(int index) const { return m_lengths.value(index, -1); }
    // What is played of the item (with its music's length once read).
    Playback playback(int index) const;
    // What a rule made of the item's times once its music's length was read; empty before.
    QStringList notes(int index) const;
    // Played at least once since the plan was opened (kept through moves of the rows).
    bool played(int index) const { return m_played.value(index); }
    // Grows when rows are added, moved or removed, or another plan is opened.
    int revision() const { return m_revision; }
    // Lines skipped and values taken by a rule when the plan was read.
    QStringList warnings() const { return m_warnings; }
    bool modified() const { return m_modified; }

    Runner &runner() { return m_runner; }
    const Runner &runner() const { return m_runner; }
    // Copies what the runner counts as played into played().
    void notePlayed();

    // Opens the plan at path, its items' files seen from workingFolder; a French message when
    // it is no plan (the plan open stays as it was).
    QString open(const QByteArray &path, const QByteArray &workingFolder);
    // A new plan with no items and no file yet.
    void openNew();

    // The item's file under its name now (following the default marker); file() afterwards.
    QByteArray follow(int index);
    // follow(), then why no file is there (one stat), kept as problem(); true when one may be.
    bool checkFile(int index);
    // follow(), then whether it plays (its length read), kept as problem() and lengthMs().
    bool checkPlayable(int index);

    // Rows are not moved, added or removed while a plan's item plays.
    bool canRearrange() const { return m_open && m_runner.playing() < 0; }
    // Adds file as the last item (a new plan when none is open); the standby stays, or is the
    // new item when there was none. False while an item plays.
    bool add(Item item, const QByteArray &file);
    // Each true when it changed the plan. The standby item keeps its place in the run wherever
    // its row goes; a standby removed gives the row that took its place (the last when it was
    // the last), none when no row is left.
    bool move(int from, int to);
    bool remove(int index);
    bool setLabel(int index, const QString &label);
    bool setTimes(int index, int startMs, int stopMs, int fadeMs);
    bool setName(const QString &name);
    // An item's play settings (tempo, count-in, repeat, follow, pre-wait, gain) as those of
    // settings, its other fields left as they are.
    bool setSettings(int index, const Item &settings);
    // An item's repeat that its music cannot play, found as the plan is opened: dropped as a
    // bad value read is, the plan not counted as changed by it.
    void dropRepeat(int index);
    // The plan's "niveaux égalisés" and their target in LUFS.
    bool setLevels(bool matched, double targetLufs);

    // The file on disk against what was opened or last saved here.
    OnDisk onDisk() const;
    // Changed, gone or appeared since: a save to path() needs overwriteChanges. An unreadable
    // file is not "changed": onDisk() says it is unreadable.
    bool changedOnDisk() const;
    // Saves to path() (saveAs: to path, which becomes the plan's). To path() it saves only
    // while the file is still what was opened or last saved, unless told to overwrite another's
    // changes (another path was asked in a file dialog, which asked before replacing). A file
    // marked read-only is never replaced. Each location is written as seen from the plan's
    // folder, under its file's name now. Nothing changes on disk when it fails.
    SaveOutcome save(bool overwriteChanges = false);
    SaveOutcome saveAs(const QByteArray &path, bool overwriteChanges = false);

private:
    void take(const QByteArray &path, Document document, const QByteArray &workingFolder);
    // The rows changed: the run starts again with standby on that row (clamped to the rows).
    void restart(int standby);
    void edited();

    bool m_open = false;
    QByteArray m_path;
    Document m_document;
    QList<QByteArray> m_files; // each item's file, as the window names files
    QStringList m_problems; // why each item cannot play; empty when it can
    QList<int> m_lengths; // each item's music's length in ms, -1 until read
    QList<bool> m_played;
    int m_revision = 0;
    QStringList m_warnings;
    Runner m_runner;
    bool m_modified = false;
    QByteArray m_bytes; // the file as it was opened or last saved; null for none
};

} // namespace Plan
