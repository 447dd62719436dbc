// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// What the window has chosen, plays and shows, for the parts that follow it (the plan, the
// remotes, the phone, what a screen reader is told). A copy: reading it changes nothing.
struct WindowState
{
    QByteArray folder; // of the chosen music, ending with "/"
    QByteArray music; // the chosen music; empty when none is chosen
    QByteArray variant; // the chosen variant as the variant list shows it
    bool playing = false; // the chosen variant plays
    int positionMs = 0; // where the open music is
    int lengthMs = 0; // of the open music; 0 when none is open
    int startMs = 0; // where the next start begins
    bool startPointSet = false; // the start point was set at a time (setStartPoint), not "Début"
    QString title; // the big title as shown: the music and variant, or a caption
    QString clock; // the clock as shown
    int tempo = 100; // the live tempo, in percent of the chosen variant's
    // Of a count-in before the music, what is still to be heard (the device's clock, wall ms);
    // 0 without one or once the music is heard.
    int leadInMs = 0;
    // Inside choose(), before its variant is chosen: what is chosen meanwhile is on the way.
    bool choosing = false;
};
