// SPDX-License-Identifier: GPL-3.0-or-later
#include "listmenu.h"

#include <toolkit/guard.h>
#include <toolkit/listbox.h>

ListMenu::ListMenu(Toolkit::TListBox *list, Where where)
    : QMenu(list)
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
}

QAction *ListMenu::addEntry(const QString &text, std::function<void()> action)
{
    return addAction(text, this, Toolkit::guarded([action = std::move(action)] { action(); }));
}
