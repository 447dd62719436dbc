// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cuewriter/taps.h>

#include <QHash>
#include <QObject>
#include <QPointer>

class CaptionEditor;
class TapNotice;
class TForm1;

// What the window does with cue files beyond playing them: it remembers the presses of Temps
// for the variant that plays, offers the caption editor once after a play with such presses,
// and opens that editor for a variant ("Textes de la musique…" in the variants' menu). It
// follows the window through its signals and acts through the window's own handlers.
class CaptionController : public QObject
{
    Q_OBJECT
public:
    explicit CaptionController(TForm1 *form);

    // A play of the variant whose cue file is cuePath begins.
    void playStarted(const QByteArray &cuePath);
    // Temps was pressed at this position of the play.
    void tapped(int positionMs);
    // The play ended, by a click or at the end of the music.
    void playStopped();

    // Opens the editor of the chosen variant's captions, or brings it forward.
    void editChosenVariant();
    void edit(const QByteArray &cuePath, const QByteArray &title);
    // Plays the variant of cuePath from ms, as a press on the bar would; a French reason when
    // that variant is not the chosen or playing one.
    QString playFrom(const QByteArray &cuePath, int ms);

    TapStore taps;
    // The notice after a play with presses of Temps, while it shows.
    QPointer<TapNotice> notice;
    // The editors open, by cue file.
    QHash<QByteArray, QPointer<CaptionEditor>> editors;

private:
    TForm1 *m_form;
    QByteArray m_playing; // the cue file of the variant that plays or played last
    QByteArray m_playingTitle;
    int m_tapsThisPlay = 0;
};
