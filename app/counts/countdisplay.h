// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <beats/grid.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class BeatWatch;
class TForm1;
namespace Toolkit {
class TLabel;
}

// The count in the phrase, big, at the foot of the variant list, while a piece with a grid
// plays: "1" … "8", or in bars of three "bar · beat" ("3 · 2"). It changes on the beat heard:
// each tick reads the position and, when a beat comes before the next tick, a precise timer is
// set for it at the live tempo. After a count-in, the count-in's own counts ("5" … "8") are
// shown on its beats and the music's first count on the music's first beat, each by the timer,
// set again at each tick from the device's clock (the position stands still until then). Its
// accessible name stays "Compte", so that a screen reader is not made to read every count.
class CountDisplay : public QObject
{
    Q_OBJECT
public:
    CountDisplay(TForm1 &form, const BeatWatch &beats);

    Toolkit::TLabel *label() const { return m_label; }
    // The text of a count as the label shows it; empty for an invalid one.
    static QString countText(const Beats::Count &count, const Beats::Grid &grid);
    // A count-in of beats words (the last ones of 1 … 8), one every periodMs from now, then the
    // music from beat `first` of the grid, heard musicMs from now: the count-in's counts on
    // their beats, then the music's first count on it. Once the position has left where it
    // stood, or the play ends, the music's counts follow it as without a count-in.
    void countIn(int beats, double periodMs, double musicMs, qsizetype first);
    // A counted start is on its way (true) or did not start after all (false): meanwhile the
    // play that starts shows no count of its own before countIn().
    void expectCountIn(bool expected);
    // The count shown now; empty while none is.
    QString shownText() const;

Q_SIGNALS:
    // The count shown changed (to none: empty).
    void shownChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restart();
    void refresh();
    void onBeat();
    void onCountInBeat();
    void armCountIn();
    void show(qsizetype beat);
    void showText(const QString &text);
    void hide();
    void place();
    void setShown(const QString &text);

    TForm1 &m_form;
    const BeatWatch &m_beats;
    Toolkit::TLabel *m_label;
    QTimer m_beat;
    qsizetype m_shown = -1; // the beat shown; -1 none
    qsizetype m_armed = -1; // the beat the timer is set for
    // During a count-in: the position the music holds until it comes, how much of the count-in
    // was heard when `since` started (from the device's clock at a tick), and the count-in's
    // next beat (beats: the music's first).
    struct Lead
    {
        int beats = 0;
        double periodMs = 0;
        double musicMs = 0;
        qsizetype first = -1;
        int heldAt = -1;
        int next = 0;
        double heardMs = 0;
        QElapsedTimer since;
    };
    Lead m_countIn;
    bool m_expecting = false;
    bool counting() const { return m_countIn.heldAt >= 0; }
};
