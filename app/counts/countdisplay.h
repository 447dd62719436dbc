// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <beats/grid.h>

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
// set for it at the live tempo. Its accessible name stays "Compte", so that a screen reader is
// not made to read every count.
class CountDisplay : public QObject
{
    Q_OBJECT
public:
    CountDisplay(TForm1 &form, const BeatWatch &beats);

    Toolkit::TLabel *label() const { return m_label; }
    // The text of a count as the label shows it; empty for an invalid one.
    static QString countText(const Beats::Count &count, const Beats::Grid &grid);
    // Until the position leaves ms (a count-in plays before the music), nothing is shown.
    void waitFor(int ms);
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
    void show(qsizetype beat);
    void hide();
    void place();
    void setShown(const QString &text);

    TForm1 &m_form;
    const BeatWatch &m_beats;
    Toolkit::TLabel *m_label;
    QTimer m_beat;
    qsizetype m_shown = -1; // the beat shown; -1 none
    qsizetype m_armed = -1; // the beat the timer is set for
    int m_waitingAt = -1;
};
