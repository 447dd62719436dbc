// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class CaptionController;
class TForm1;
namespace Toolkit {
class TAnnouncer;
}

// Tells screen readers what happens while the class listens, once and at the moment it
// happens, in words a screen reader reads without signs: the piece and variant that start, each
// caption as it takes the title, the time readout after each press of Temps, how the play ended
// (by a click, at the end of the music, or lost by the audio output, with why) with the notice
// that follows it, and what say() is given.
class PlaybackAnnouncements : public QObject
{
    Q_OBJECT
public:
    PlaybackAnnouncements(TForm1 &form, const CaptionController *captions);

    void say(const QString &text);

private:
    void windowChanged();
    void tellEnd();

    TForm1 &m_form;
    const CaptionController *m_captions;
    Toolkit::TAnnouncer *m_announcer;
    bool m_playing = false;
};
