// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEvent>
#include <QWidget>

// The texts the announcer appeared with, in order: each appearance is what a screen reader is
// told (Qt sends it as the notification's "showing" over the accessibility bus; offscreen there
// is no such bus, so the appearances themselves are watched).
class Appearances : public QObject
{
public:
    explicit Appearances(QWidget *announcer) { announcer->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            texts << static_cast<QWidget *>(watched)->accessibleName();
        return false;
    }
};
