// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// A notice in the window after a play during which Temps was pressed: it offers the caption
// editor and blocks nothing. It lies just above the progress bar, where the "Vous écoutez" line
// stood during the play; the rest of the window takes its clicks as before, and a click on the
// notice itself never reaches the background. Closed, by either of its buttons or by the next
// play, it is gone.
class TapNotice : public QFrame
{
    Q_OBJECT
public:
    TapNotice(QWidget *window, QWidget *above);

    // Shows the notice for this many presses of Temps.
    void offer(int taps);

    QLabel *text;
    QPushButton *openButton; // "Textes de la musique…"
    QPushButton *closeButton;

Q_SIGNALS:
    void openRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_above;
};
