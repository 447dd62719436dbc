// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <countin/countin.h>

#include <QObject>

class BeatWatch;
class CountDisplay;
class CountsNotice;
class TForm1;

// "GO avec décompte" (Ctrl+F5): the start point moved to the nearest downbeat when it is within
// a beat of one, then "cinq, six, sept, huit" (or clicks, as velmaro.conf's [decompte] voix
// says: mots or clics) one on each beat at the music's tempo at the live tempo, in the play's
// own stream, the music's start beat one beat after the last. Refused with a notice when the
// music has no grid. During a play it stops it, as F5 does.
class CountedStart : public QObject
{
    Q_OBJECT
public:
    CountedStart(TForm1 &form, BeatWatch &beats, CountDisplay &display, CountsNotice &notice);

    void go();
    // A start counted in with that many beats (1..8); guarded, it is a GO that the plan's guard
    // may refuse (a key's), else one already accepted (the plan's own). Whether a play began.
    bool goCounted(int beats, bool guarded);
    // The voice the settings ask for: words unless voix=clics.
    static CountIn::Voice voice();

    static constexpr int Beats = 4;

private:
    TForm1 &m_form;
    BeatWatch &m_beats;
    CountDisplay &m_display;
    CountsNotice &m_notice;
};
