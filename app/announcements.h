// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class TForm1;
namespace Toolkit {
class TAnnouncer;
}

// Tells screen readers when a play starts, with the now-playing line, and when it ends, by a
// click or at the end of the music.
class PlaybackAnnouncements : public QObject
{
    Q_OBJECT
public:
    explicit PlaybackAnnouncements(TForm1 &form);

private:
    void windowChanged();

    TForm1 &m_form;
    Toolkit::TAnnouncer *m_announcer;
    bool m_playing = false;
};
