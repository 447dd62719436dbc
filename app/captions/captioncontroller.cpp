// SPDX-License-Identifier: GPL-3.0-or-later
#include "captioncontroller.h"

#include "captioneditor.h"
#include "tapnotice.h"
#include <app/window/listmenu.h>
#include <app/window/unit1.h>

#include <audio/mediaplayer.h>
#include <library/naming.h>
#include <toolkit/guard.h>
#include <toolkit/progressbar.h>
#include <toolkit/text.h>

namespace {

// Follows the window's plays and files each press of Temps under the cue file of the variant being
// played. A start fixes that cue file and title, a press goes to the store and on to an editor
// open for the file, and the end of the play may offer the notice. Editors are built in edit(),
// which hands them the store's times and has the store forget those a save has written.
QByteArray cuePathOf(const WindowState &now)
{
    return Library::cueFileName(now.folder, now.music, now.variant);
}

} // namespace

CaptionController::CaptionController(TForm1 *form)
    : QObject(form)
    , m_form(form)
{
    connect(form, &TForm1::PlayStarted, this, [this] { playStarted(cuePathOf(m_form->state())); });
    connect(form, &TForm1::PlayEnded, this, &CaptionController::playStopped);
    connect(form, &TForm1::TempsPressed, this, &CaptionController::tapped);
    form->VariantsMenu->addEntry(QStringLiteral("Textes de la musique…"),
                                 [this] { editChosenVariant(); });
}

void CaptionController::playStarted(const QByteArray &cuePath)
{
    const WindowState now = m_form->state();
    m_playing = cuePath;
    m_playingTitle = Library::musicTitle(now.music, now.variant);
    m_tapsThisPlay = 0;
    if (notice)
        notice->close();
}

void CaptionController::tapped(int positionMs)
{
    taps.add(m_playing, positionMs);
    ++m_tapsThisPlay;
    if (CaptionEditor *editor = editors.value(m_playing))
        editor->takeTaps(taps.taps(m_playing));
}

void CaptionController::playStopped()
{
    // The count goes back to 0 before either test returns, so a second end without new presses
    // offers nothing. An open editor has already received the presses through tapped().
    if (std::exchange(m_tapsThisPlay, 0) == 0 || editors.value(m_playing))
        return;
    if (!notice) {
        notice = new TapNotice(m_form, m_form->ProgressBar);
        // m_playing is read when the notice is used, not now: it still names the play that ended,
        // since the next start closes the notice.
        connect(notice, &TapNotice::openRequested, this,
                Toolkit::guarded([this] { edit(m_playing, m_playingTitle); }));
    }
    notice->offer(int(taps.taps(m_playing).size()));
}

void CaptionController::editChosenVariant()
{
    const WindowState now = m_form->state();
    if (!now.music.isEmpty())
        edit(cuePathOf(now), Library::musicTitle(now.music, now.variant));
}

void CaptionController::edit(const QByteArray &cuePath, const QByteArray &title)
{
    // An editor deletes itself on closing and leaves a null pointer under its key, so a closed one
    // is built anew here and an open one is reused.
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

QString CaptionController::playFrom(const QByteArray &cuePath, int ms)
{
    const WindowState now = m_form->state();
    // During a play only the playing variant counts, whatever row is chosen; otherwise the chosen
    // one must match.
    const bool playable =
        now.playing ? m_playing == cuePath : !now.music.isEmpty() && cuePathOf(now) == cuePath;
    if (!playable)
        return QStringLiteral("Pour écouter cette musique, choisissez-la d'abord dans la liste "
                              "des variantes.");
    // Started first, then moved, as a press on the bar during the play: the jump's tick shows
    // the caption of that time at once.
    Toolkit::runGuarded([&] {
        m_form->start();
        m_form->seekTo(ms);
    });
    return QString();
}
