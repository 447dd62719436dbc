#include "listbox.h"

#include "collation.h"
#include "error.h"
#include "text.h"

#include <QMouseEvent>
#include <QScopedValueRollback>

namespace Toolkit {

namespace {

// An item that keeps its text as the bytes it was given, beside the text it shows.
class Item : public QListWidgetItem
{
public:
    explicit Item(const QByteArray &text)
        : QListWidgetItem(decodeText(text), nullptr, UserType)
        , bytes(text)
    {
    }
    QListWidgetItem *clone() const override { return new Item(*this); }
    QByteArray bytes;
};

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

void TListBox::Add(const QByteArray &text, const QString &spoken)
{
    auto *added = new Item(text);
    if (!spoken.isEmpty())
        added->setData(Qt::AccessibleTextRole, spoken);
    int row = count();
    if (m_sorted) {
        const QString shown = added->text();
        // Texts mostly arrive in order already: try the end first.
        int lo = 0, hi = row;
        if (hi > 0 && Collation::compare(item(hi - 1)->text(), shown) <= 0)
            lo = hi;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (Collation::compare(item(mid)->text(), shown) <= 0)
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
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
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
    asUser([&] { QListWidget::keyPressEvent(event); });
}

void TListBox::focusInEvent(QFocusEvent *event)
{
    // Qt makes the first row current when an item view gains the focus without one; this list
    // keeps "no row" until the user picks one.
    const bool hadCurrent = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    if (!hadCurrent && ItemIndex() < 0)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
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
