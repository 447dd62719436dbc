// SPDX-License-Identifier: GPL-3.0-or-later
#include "announcements.h"

#include "unit1.h"

#include <toolkit/announcer.h>
#include <toolkit/label.h>

PlaybackAnnouncements::PlaybackAnnouncements(TForm1 &form)
    : QObject(&form)
    , m_form(form)
    , m_announcer(new Toolkit::TAnnouncer(&form))
{
    m_announcer->setObjectName(QStringLiteral("Annonce"));
    connect(&form, &TForm1::Changed, this, &PlaybackAnnouncements::windowChanged);
}

void PlaybackAnnouncements::windowChanged()
{
    const bool playing = Unit1::Joue != 0;
    if (playing == m_playing)
        return;
    m_playing = playing;
    if (playing)
        m_announcer->announce(m_form.Label_Joue->Caption());
    // A click hides the now-playing line; at the end of the music it stays, emptied.
    else if (m_form.Label_Joue->isHidden())
        m_announcer->announce(TForm1::tr("Lecture arrêtée"));
    else
        m_announcer->announce(TForm1::tr("Fin de la musique"));
}
