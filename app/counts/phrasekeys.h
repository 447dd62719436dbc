// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

class BeatWatch;
class TForm1;

// Ctrl+Left and Ctrl+Right: the start point to the previous or next phrase start (eight
// counts) of the chosen variant's grid; during a play, the play jumps there on the next beat
// (a precise timer to it), and a second press before it counts from the phrase asked. The
// start point's arrows keep their 1 %.
class PhraseKeys : public QObject
{
    Q_OBJECT
public:
    PhraseKeys(TForm1 &form, const BeatWatch &beats);

    void step(int direction); // -1 back, +1 on
    // The phrase start a jump waits for the next beat to reach; -1 when none waits.
    int pendingMs() const { return m_pendingMs; }

private:
    void jump();

    TForm1 &m_form;
    const BeatWatch &m_beats;
    QTimer m_onBeat;
    int m_pendingMs = -1;
};
