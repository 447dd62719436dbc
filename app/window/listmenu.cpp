// SPDX-License-Identifier: GPL-3.0-or-later
#include "listmenu.h"

#include <toolkit/guard.h>
#include <toolkit/listbox.h>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

ListMenu::ListMenu(Toolkit::TListBox *list, Where where)
    : QMenu(list)
    , m_list(list)
    , m_viewport(list->viewport())
    , m_where(where)
{
    connect(list, &Toolkit::TListBox::MouseDown, this,
            [this, list, where](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                if (button != Qt::RightButton || (where == OnRows && !list->itemAt(x, y)))
                    return;
                popup(list->viewport()->mapToGlobal(QPoint(x, y)));
            });
    // The keyboard's way: on the row the keyboard stands on.
    connect(list, &Toolkit::TListBox::MenuKey, this, [this, list, where](const QPoint &at) {
        if (where == OnRows && !list->currentIndex().isValid())
            return;
        popup(list->viewport()->mapToGlobal(at));
    });
    // The presses reach the list (the viewport for the mouse) after these filters.
    m_viewport->installEventFilter(this);
    list->installEventFilter(this);
}

QAction *ListMenu::addEntry(const QString &text, std::function<void()> action)
{
    return addAction(text, this, Toolkit::guarded([action = std::move(action)] { action(); }));
}

bool ListMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Only presses: the list may be half destroyed when its viewport tells the rest.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::KeyPress && type != QEvent::ContextMenu)
        return false;
    // Open already: the Menu key's press that follows its own menu event on X11 opens nothing.
    if (isVisible())
        return false;
    bool opens = false;
    if (watched == m_viewport
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        const auto *press = static_cast<QMouseEvent *>(event);
        opens = press->button() == Qt::RightButton
            && (m_where == Anywhere || m_list->itemAt(press->position().toPoint()));
    } else if (watched == m_list) {
        const bool onRow = m_where == Anywhere || m_list->currentIndex().isValid();
        if (type == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            opens = onRow
                && ((key->key() == Qt::Key_Menu && mods == Qt::NoModifier)
                    || (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier));
        } else if (type == QEvent::ContextMenu) {
            opens = onRow
                && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
        }
    }
    if (opens)
        Q_EMIT Opening();
    return false;
}
