// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenu>

#include <functional>

namespace Toolkit {
class TListBox;
}

// A menu that a right press on a list box opens, after the press has done what any press does
// there (a press on a row chooses it first), and that the Menu key and Shift+F10 open on the
// keyboard's row. Each entry is one addEntry.
class ListMenu : public QMenu
{
    Q_OBJECT
public:
    enum Where { OnRows, Anywhere };

    // Made after the window's own handler of the list's presses is connected, so that it runs
    // after it.
    ListMenu(Toolkit::TListBox *list, Where where);

    // An entry whose action runs guarded, as every handler of the window does.
    QAction *addEntry(const QString &text, std::function<void()> action);

Q_SIGNALS:
    // A right press, the Menu key or Shift+F10 is about to open the menu: told before the list
    // or any handler of the window has seen it, so that what the window showed before the
    // press (the start point, which choosing the row again resets) can still be read.
    void Opening();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Toolkit::TListBox *m_list;
    QWidget *m_viewport;
    Where m_where;
};
