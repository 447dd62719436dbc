// SPDX-License-Identifier: GPL-3.0-or-later
#include "announcements.h"

#include <app/captions/captioncontroller.h>
#include <app/captions/tapnotice.h>
#include <app/window/unit1.h>
#include <spoken/spokentext.h>

#include <toolkit/announcer.h>
#include <toolkit/label.h>

#include <QLabel>
#include <QPushButton>

PlaybackAnnouncements::PlaybackAnnouncements(TForm1 &form, const CaptionController *captions)
    : QObject(&form)
    , m_form(form)
    , m_captions(captions)
    , m_announcer(new Toolkit::TAnnouncer(&form))
{
    m_announcer->setObjectName(QStringLiteral("Annonce"));
    connect(&form, &TForm1::Changed, this, &PlaybackAnnouncements::windowChanged);
    connect(&form, &TForm1::FolderFailed, this, &PlaybackAnnouncements::say);
    connect(&form, &TForm1::CaptionShown, this,
            [this] { say(m_form.Label_Nom_de_la_musique->Caption()); });
    // After the window's own handler, which has put the readout on the button.
    connect(form.ButtonTemps, &QPushButton::clicked, this,
            [this] { say(TForm1::tr("%1 secondes").arg(m_form.ButtonTemps->text())); });
}

void PlaybackAnnouncements::say(const QString &text)
{
    m_announcer->announce(Spoken::speakable(text));
}

void PlaybackAnnouncements::windowChanged()
{
    const WindowState now = m_form.state();
    const bool playing = now.playing;
    if (playing == m_playing)
        return;
    m_playing = playing;
    if (playing) {
        say(Spoken::spokenNowPlaying(now.folder, now.music, now.variant));
        return;
    }
    // Told once the handler that ended the play has finished: a play lost by the audio output
    // puts its reason on the now-playing line after the stop.
    QMetaObject::invokeMethod(this, &PlaybackAnnouncements::tellEnd, Qt::QueuedConnection);
}

void PlaybackAnnouncements::tellEnd()
{
    if (m_form.state().playing)
        return; // played again meanwhile: the start is told instead
    // A click hides the now-playing line; at the end of the music it stays, emptied; a lost play
    // shows why there.
    const Toolkit::TLabel *line = m_form.Label_Joue;
    QString ended = line->isHidden()          ? TForm1::tr("Lecture arrêtée")
        : line->Caption().trimmed().isEmpty() ? TForm1::tr("Fin de la musique")
                                              : line->Caption();
    // The notice after a play with presses of Temps shows by now; one announcement says both,
    // since a screen reader cuts a notification short for the next.
    const TapNotice *notice = m_captions ? m_captions->notice.data() : nullptr;
    if (notice && notice->isVisible())
        ended += QStringLiteral(". ") + notice->text->text();
    say(ended);
}
