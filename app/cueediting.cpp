// SPDX-License-Identifier: GPL-3.0-or-later
#include "cueediting.h"

#include "captioneditor.h"
#include "listmenu.h"
#include "tapnotice.h"
#include "unit1.h"

#include <audio/mediaplayer.h>
#include <library/naming.h>
#include <toolkit/guard.h>
#include <toolkit/progressbar.h>
#include <toolkit/text.h>

using namespace Unit1;

namespace {

// Gathers the presses of Temps during a play and brings them to the text editor of the music they
// belong to. The cue path is the key throughout: playStarted() fixes it, tapped() stores presses
// under it, and playStopped() offers an editor when there were presses and none is open. edit()
// keeps one editor for each path, and playFrom() answers that editor's requests to listen.
QByteArray chosenCuePath()
{
    return Library::fileBase(Repertoire, Musique, Vitesse) + ".txt";
}

QByteArray chosenTitle()
{
    return Vitesse.isEmpty() ? Musique : Musique + ' ' + Vitesse;
}

} // namespace

CueEditing::CueEditing(TForm1 *form)
    : QObject(form)
    , m_form(form)
{
    connect(form, &TForm1::PlayStarted, this, [this] { playStarted(chosenCuePath()); });
    connect(form, &TForm1::PlayEnded, this, &CueEditing::playStopped);
    connect(form, &TForm1::TempsPressed, this, &CueEditing::tapped);
    form->VariantsMenu->addEntry(QStringLiteral("Textes de la musique…"),
                                 [this] { editChosenVariant(); });
}

void CueEditing::playStarted(const QByteArray &cuePath)
{
    // Kept for the whole play and after it: the choice in the lists may change meanwhile, and the
    // presses still belong to the music that was started.
    m_playing = cuePath;
    m_playingTitle = chosenTitle();
    m_tapsThisPlay = 0;
    if (notice)
        notice->close();
}

void CueEditing::tapped(int positionMs)
{
    taps.add(m_playing, positionMs);
    ++m_tapsThisPlay;
    // An editor already open gets the full list again, not just the new press.
    if (CaptionEditor *editor = editors.value(m_playing))
        editor->takeTaps(taps.taps(m_playing));
}

void CueEditing::playStopped()
{
    // The count is put back to 0 whichever way this goes, so a second stop offers nothing.
    if (std::exchange(m_tapsThisPlay, 0) == 0 || editors.value(m_playing))
        return;
    if (!notice) {
        notice = new TapNotice(m_form, m_form->ProgressBar);
        // Connected once, as the notice is reused; the path and title are read at the click, so
        // they are those of the latest play.
        connect(notice, &TapNotice::openRequested, this,
                Toolkit::guarded([this] { edit(m_playing, m_playingTitle); }));
    }
    notice->offer(int(taps.taps(m_playing).size()));
}

void CueEditing::editChosenVariant()
{
    if (!Musique.isEmpty())
        edit(chosenCuePath(), chosenTitle());
}

void CueEditing::edit(const QByteArray &cuePath, const QByteArray &title)
{
    // A reference into the table, so the new editor is stored by the assignment below. The
    // QPointer turns null when an editor is destroyed, and the next call makes another.
    QPointer<CaptionEditor> &editor = editors[cuePath];
    if (!editor) {
        editor = new CaptionEditor(
            cuePath, Toolkit::decodeText(title),
            [this, cuePath](int ms) { return playFrom(cuePath, ms); }, m_form);
        connect(editor, &CaptionEditor::saved, this,
                [this](const QByteArray &path, int count) { taps.forget(path, count); });
    }
    editor->takeTaps(taps.taps(cuePath));
    editor->show();
    editor->raise();
    editor->activateWindow();
}

QString CueEditing::playFrom(const QByteArray &cuePath, int ms)
{
    // During a play only the music being played can be moved in; stopped, only the chosen one can
    // be started.
    const bool playable =
        Joue ? m_playing == cuePath : !Musique.isEmpty() && chosenCuePath() == cuePath;
    if (!playable)
        return QStringLiteral("Pour écouter cette musique, choisissez-la d'abord dans la liste "
                              "des variantes.");
    Toolkit::runGuarded([&] {
        if (!Joue)
            m_form->FormClick(m_form);
        const int length = m_form->MediaPlayer->Length();
        // For 60500 ms of 200000 on a bar 400 wide, x is 121. The product is taken in 64 bits, as
        // a long music would overflow an int.
        const int width = m_form->ProgressBar->width();
        // The pixel of the bar at or just before the row's time.
        const int x = length > 0 ? int(qMin<qint64>(qint64(ms) * width / length, width)) : 0;
        m_form->ProgressBarMouseDown(m_form->ProgressBar, Qt::LeftButton, Qt::NoModifier, x, 0);
    });
    return QString();
}
