// SPDX-License-Identifier: GPL-3.0-or-later
#include "listbox.h"

#include "error.h"
#include "keyboardfocus.h"
#include "stringlist.h"
#include "text.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <optional>
#include <utility>

namespace Toolkit {

namespace {

// An item that keeps its text as the bytes it was given, beside the text it shows, and, once a
// sorted list box has placed it, the text's collation key.
class Item : public QListWidgetItem
{
public:
    explicit Item(const QByteArray &text)
        : QListWidgetItem(decodeText(text), nullptr, UserType)
        , bytes(text)
    {
    }
    Item(const QByteArray &text, const CollationKey &key)
        : QListWidgetItem(key.shown(), nullptr, UserType)
        , bytes(text)
        , key(key)
    {
    }
    QListWidgetItem *clone() const override { return new Item(*this); }
    void setData(int role, const QVariant &value) override
    {
        // A text set through Qt's own API is placed by what it says now.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            key.reset();
        QListWidgetItem::setData(role, value);
    }
    QByteArray bytes;
    std::optional<CollationKey> key;
};

// Compares an item's shown text with a key: through the key kept with an item of this list
// box, or one worked out anew for an item added through QListWidget itself.
int compareItem(QListWidgetItem *item, const CollationKey &key)
{
    if (item->type() != QListWidgetItem::UserType)
        return CollationKey(item->text()).compare(key);
    auto *own = static_cast<Item *>(item);
    if (!own->key)
        own->key.emplace(own->text());
    return own->key->compare(key);
}

} // namespace

TListBox::TListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void TListBox::setSorted(bool sorted)
{
    m_sorted = sorted;
}

void TListBox::Clear()
{
    clear();
}

void TListBox::Add(const QByteArray &text)
{
    place(new Item(text));
}

void TListBox::Add(const QByteArray &text, const QString &spoken)
{
    auto *added = new Item(text);
    added->setData(Qt::AccessibleTextRole, spoken);
    place(added);
}

void TListBox::setDescription(int index, const QString &description)
{
    QListWidgetItem *row = item(index);
    if (row && row->data(Qt::AccessibleDescriptionRole).toString() != description)
        row->setData(Qt::AccessibleDescriptionRole, description);
}

void TListBox::Add(const QByteArray &text, const CollationKey &key)
{
    place(new Item(text, key));
}

void TListBox::AddAll(const TStringList &list)
{
    const int n = list.Count();
    if (n == 0)
        return;
    // A string list holds no two equal texts and keeps them in order: when the first comes
    // after every row, so does each one after it, and Add() would put each at the end.
    if (m_sorted && count() > 0 && compareItem(item(count() - 1), list.Keys(0)) > 0) {
        for (int i = 0; i < n; ++i)
            Add(list.Strings(i), list.Keys(i));
        return;
    }
    // Rows go in a run at a time, each run told to the view once, as Qt's own items: their
    // bytes are their text's UTF-8, which Items() gives back. A text whose bytes are not its
    // UTF-8 (an old Latin-1 name) goes in as a row of this list box's own kind, which keeps them.
    if (list.AllUtf8()) {
        insertItems(count(), list.ShownTexts());
        return;
    }
    QStringList run;
    run.reserve(n);
    const auto flush = [&] {
        if (!run.isEmpty())
            insertItems(count(), run);
        run.clear();
    };
    for (int i = 0; i < n; ++i) {
        if (list.IsUtf8(i)) {
            run.append(list.Shown(i));
            continue;
        }
        flush();
        insertItem(count(), new Item(list.Strings(i), list.Keys(i)));
    }
    flush();
}

void TListBox::place(QListWidgetItem *added)
{
    int row = count();
    if (m_sorted) {
        auto *own = static_cast<Item *>(added);
        if (!own->key)
            own->key.emplace(own->text());
        const CollationKey &key = *own->key;
        // Texts mostly arrive in order already: try the end first. An equal text goes after
        // those already there.
        int lo = 0, hi = row;
        if (hi > 0 && compareItem(item(hi - 1), key) <= 0)
            lo = hi;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (compareItem(item(mid), key) <= 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        row = lo;
    }
    insertItem(row, added);
}

QByteArray TListBox::Items(int index) const
{
    if (index < 0 || index >= count())
        throw ListIndexError(index);
    const QListWidgetItem *i = item(index);
    if (i->type() == QListWidgetItem::UserType)
        return static_cast<const Item *>(i)->bytes;
    return i->text().toUtf8(); // an item added through QListWidget itself
}

int TListBox::ItemIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TListBox::setItemIndex(int index)
{
    if (index < 0 || index >= count()) {
        clearSelection();
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

template<typename F> void TListBox::asUser(F &&base)
{
    // Only the outermost handler reports the change, once.
    if (m_inUserEvent) {
        base();
        return;
    }
    const int before = ItemIndex();
    {
        const QScopedValueRollback inUser(m_inUserEvent, true);
        base();
    }
    const int after = ItemIndex();
    if (after != before && after >= 0)
        Q_EMIT Click();
}

void TListBox::mousePressEvent(QMouseEvent *event)
{
    // Qt's double click handler may hand its event on to this one; it reports it itself.
    const bool insideDoubleClick = m_inUserEvent;
    asUser([&] { QListWidget::mousePressEvent(event); });
    if (insideDoubleClick)
        return;
    const QPoint p = event->position().toPoint();
    Q_EMIT MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click comes here, not to mousePressEvent().
    asUser([&] { QListWidget::mouseDoubleClickEvent(event); });
    const QPoint p = event->position().toPoint();
    Q_EMIT MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TListBox::mouseMoveEvent(QMouseEvent *event)
{
    asUser([&] { QListWidget::mouseMoveEvent(event); });
}

void TListBox::mouseReleaseEvent(QMouseEvent *event)
{
    asUser([&] { QListWidget::mouseReleaseEvent(event); });
}

void TListBox::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (mods == Qt::NoModifier
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        pressCurrentRow();
        return;
    }
    if (key == Qt::Key_Menu && mods == Qt::NoModifier) {
        // On X11 the press comes after a menu event of its own, which has told it already.
        event->accept();
        if (!std::exchange(m_menuKeyTold, false))
            openMenuFromKeyboard();
        return;
    }
    if (key == Qt::Key_F10 && mods == Qt::ShiftModifier) {
        event->accept();
        openMenuFromKeyboard();
        return;
    }
    asUser([&] { QListWidget::keyPressEvent(event); });
}

void TListBox::pressCurrentRow()
{
    // As a click on the row: it becomes the selected row (a click when it was not), then the
    // press itself is told.
    const QModelIndex current = currentIndex();
    if (current.isValid())
        asUser([&] { setCurrentRow(current.row(), QItemSelectionModel::ClearAndSelect); });
    Q_EMIT Pressed();
}

void TListBox::openMenuFromKeyboard()
{
    // Where a right press on the keyboard's row would land, else the list's top left corner.
    const QModelIndex current = currentIndex();
    if (current.isValid())
        asUser([&] { setCurrentRow(current.row(), QItemSelectionModel::ClearAndSelect); });
    const QRect row = current.isValid() ? visualRect(current) : QRect();
    Q_EMIT MenuKey(row.isValid() ? row.center() : QPoint(0, 0));
}

void TListBox::contextMenuEvent(QContextMenuEvent *event)
{
    // A right press is told by MouseDown; only the keyboard's requests are MenuKey.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        QListWidget::contextMenuEvent(event);
        return;
    }
    event->accept();
    m_menuKeyTold = true;
    openMenuFromKeyboard();
}

void TListBox::focusInEvent(QFocusEvent *event)
{
    // Qt makes the first row current when an item view gains the focus without one; this list
    // keeps "no row" until the user picks one, or takes the row it is given for that.
    const bool hadCurrent = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    if (!hadCurrent && ItemIndex() < 0)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    if (!isKeyboardFocusReason(event->reason()))
        return;
    // The keyboard's row is told after the list: the one it stands on, or the one it is given.
    whenFocusTold(this, [this] {
        if (const QModelIndex current = currentIndex(); current.isValid()) {
            currentChanged(current, current);
            return;
        }
        const int row = m_rowOnFocus && ItemIndex() < 0 ? m_rowOnFocus() : -1;
        if (row >= 0 && row < count())
            selectionModel()->setCurrentIndex(model()->index(row, 0),
                                              QItemSelectionModel::NoUpdate);
    });
}

QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex &index,
                                                               const QEvent *event) const
{
    // Neither Ctrl+click nor a press below the rows may leave the list without a selection.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    if ((flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}

} // namespace Toolkit
