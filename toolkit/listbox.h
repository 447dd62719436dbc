// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collation.h"

#include <QByteArray>
#include <QListWidget>

#include <functional>

namespace Toolkit {

class TStringList;

// A single-selection list box of byte-string items.
// - Click comes only when the user's mouse or keyboard changes the selected row; selecting by
//   program, clearing or filling raises nothing.
// - MouseDown comes for every button, after the list box has handled the press (a left press
//   has moved the selection to the pressed row by then).
// - A sorted list box places each added item in Collation order.
// - From the keyboard: Return and Space on the current row press it as a click would (Pressed
//   comes after the row is selected); the Menu key and Shift+F10 raise MenuKey where a right
//   press on the current row would land. Neither raises MouseDown.
class TListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TListBox(QWidget *parent = nullptr);

    bool Sorted() const { return m_sorted; }
    void setSorted(bool sorted);

    void Clear();
    void Add(const QByteArray &text);
    // The same, with what a screen reader says for the row, where its text alone says little.
    void Add(const QByteArray &text, const QString &spoken);
    // What a screen reader says after a row's name, from now on.
    void setDescription(int index, const QString &description);
    // The same, for a caller that holds the text's key already (a TStringList's).
    void Add(const QByteArray &text, const CollationKey &key);
    // Every text of a string list in its order, as Add(text, key) one after the other would add
    // them; where they all come after the rows there already (into an empty list, say), without
    // comparing each one with those.
    void AddAll(const TStringList &list);
    int Count() const { return count(); }
    // Raises a ListIndexError outside 0..Count()-1.
    QByteArray Items(int index) const;
    // The selected row, or -1.
    int ItemIndex() const;
    // Selects a row; -1 leaves no row selected but keeps the keyboard's place in the list, so
    // that the next arrow goes on from there.
    void setItemIndex(int index);

    // The row that becomes the keyboard's place (not selected) when Tab brings the focus to a
    // list without one; -1 or none: no row.
    void setRowOnFocus(std::function<int()> row) { m_rowOnFocus = std::move(row); }

Q_SIGNALS:
    void Click();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Pressed();
    void MenuKey(const QPoint &at);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    template<typename F> void asUser(F &&base);
    void place(QListWidgetItem *added); // an item of this list box's own kind

    void pressCurrentRow();
    void openMenuFromKeyboard();

    std::function<int()> m_rowOnFocus;
    bool m_sorted = false;
    bool m_menuKeyTold = false; // the Menu key's press has been told by its menu event
    bool m_inUserEvent = false; // inside a mouse or key handler of Qt's
};

} // namespace Toolkit
