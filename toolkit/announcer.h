// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace Toolkit {

// Says short texts through screen readers, which speak a notification as it appears. Each
// announce() shows a notification of its own in the window, named once and never renamed: a
// screen reader reads a notification's name when it gets to its event, which may be after the
// next announcement has come, and each is spoken, in the order they came. A notification takes
// no room, no click and no focus, paints nothing, and goes a while after it came.
//
// Until its window has been active once (just opened, the screen reader not yet told of it),
// the announcements wait, and are shown once the window is active: what is said while the
// window opens comes after the window and its focus are told.
class TAnnouncer : public QObject
{
    Q_OBJECT
public:
    // window: the widget whose window the notifications belong to; they are its children.
    explicit TAnnouncer(QWidget *window);

    void announce(const QString &text);

    // The notifications shown and not yet gone, the last one last.
    QList<QWidget *> notifications() const;

    // How long a notification stays after it came.
    static constexpr int LifetimeMs = 10000;
    // How long announcements wait for a window that never becomes active.
    static constexpr int ActivationWaitMs = 3000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(const QString &text);
    void showWaiting();
    bool waitsForWindow() const;

    QWidget *m_window;
    QStringList m_waiting;
    bool m_windowWasActive = false;
    bool m_waitOver = false;
};

// One notification of an announcer: its accessible role is Notification.
class TNotification : public QWidget
{
    Q_OBJECT
public:
    explicit TNotification(QWidget *parent);
};

} // namespace Toolkit
