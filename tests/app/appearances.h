// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <toolkit/announcer.h>

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

// The texts an announcer's notifications appeared with, in order: each appearance is what a
// screen reader is told (Qt sends it as the notification's "showing" over the accessibility
// bus; offscreen there is no such bus, so the appearances themselves are watched). A
// notification renamed after it appeared would be told with its new name: names holds what
// each one is named now.
class Appearances : public QObject
{
public:
    explicit Appearances(Toolkit::TAnnouncer *announcer)
        : m_announcer(announcer)
    {
        announcer->parent()->installEventFilter(this);
    }
    QStringList texts;
    QStringList names() const
    {
        QStringList now;
        for (const QWidget *n : m_announcer->notifications())
            now << n->accessibleName();
        return now;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        if (event->type() == QEvent::Show && qobject_cast<Toolkit::TNotification *>(watched)
            && m_announcer->notifications().contains(static_cast<QWidget *>(watched)))
            texts << static_cast<QWidget *>(watched)->accessibleName();
        return false;
    }

private:
    Toolkit::TAnnouncer *m_announcer;
};
