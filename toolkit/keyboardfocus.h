// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QWidget>

namespace Toolkit {

// Whether the focus came from the keys that move it from control to control.
inline bool isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}

// Runs tell once the focus that an item view is gaining has itself been told to screen readers
// (Qt tells it after the view's focusInEvent), if the view still has it. Qt 6.4 tells a row
// only when it becomes current, and Orca, given the focus of a list or a tree, finds no row in
// it: what tell says of the row then comes after the view's own focus.
template<typename F> void whenFocusTold(QWidget *view, F tell)
{
    QMetaObject::invokeMethod(
        view,
        [view, tell] {
            if (view->hasFocus())
                tell();
        },
        Qt::QueuedConnection);
}

} // namespace Toolkit
