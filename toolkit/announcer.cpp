// SPDX-License-Identifier: GPL-3.0-or-later
#include "announcer.h"

#include "accessibility.h"

#include <QEvent>
#include <QTimer>

namespace Toolkit {

TNotification::TNotification(QWidget *parent)
    : QWidget(parent)
{
    installAccessibleInterfaces();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(0, 0);
}

TAnnouncer::TAnnouncer(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    installAccessibleInterfaces();
    m_windowWasActive = window->window()->isActiveWindow();
    if (!m_windowWasActive)
        window->window()->installEventFilter(this);
}

void TAnnouncer::announce(const QString &text)
{
    if (!waitsForWindow()) {
        show(text);
        return;
    }
    if (m_waiting.isEmpty())
        QTimer::singleShot(ActivationWaitMs, this, [this] {
            m_waitOver = true;
            showWaiting();
        });
    m_waiting << text;
}

QList<QWidget *> TAnnouncer::notifications() const
{
    QList<QWidget *> shown;
    for (TNotification *n : m_window->findChildren<TNotification *>(Qt::FindDirectChildrenOnly))
        if (n->property("velmaroAnnouncer").value<QObject *>() == this)
            shown << n;
    return shown;
}

bool TAnnouncer::waitsForWindow() const
{
    // A window not shown yet shows nothing anyway: its notifications appear with it.
    return !m_windowWasActive && !m_waitOver && m_window->window()->isVisible();
}

void TAnnouncer::show(const QString &text)
{
    auto *notification = new TNotification(m_window);
    notification->setProperty("velmaroAnnouncer", QVariant::fromValue<QObject *>(this));
    notification->setAccessibleName(text);
    // The last one drawn last among the window's children; it paints nothing anyway.
    notification->show();
    QTimer::singleShot(LifetimeMs, notification, &QObject::deleteLater);
}

void TAnnouncer::showWaiting()
{
    const QStringList waiting = std::exchange(m_waiting, {});
    for (const QString &text : waiting)
        show(text);
}

bool TAnnouncer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && !m_windowWasActive) {
        m_windowWasActive = true;
        watched->removeEventFilter(this);
        // After the activation has been handled: the window and its focus are told first.
        QMetaObject::invokeMethod(this, &TAnnouncer::showWaiting, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Toolkit
