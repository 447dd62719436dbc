#include "treeview.h"

#include "text.h"

#include <QHeaderView>
#include <QTreeWidgetItemIterator>

namespace Toolkit {

namespace {
constexpr int BytesRole = Qt::UserRole + 1;
}

TTreeView::TTreeView(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) {
                if (current)
                    Q_EMIT Change(current);
            });
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *node) { Q_EMIT Expanded(node); });
}

TTreeNode *TTreeView::AddChild(TTreeNode *parent, const QByteArray &text)
{
    auto *node = new QTreeWidgetItem;
    node->setText(0, decodeText(text));
    node->setData(0, BytesRole, text);
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    ++m_count;
    return node;
}

QByteArray TTreeView::Text(const TTreeNode *node)
{
    return node ? node->data(0, BytesRole).toByteArray() : QByteArray();
}

int TTreeView::Count() const
{
    return m_count;
}

TTreeNode *TTreeView::Item(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    QTreeWidgetItemIterator it(const_cast<TTreeView *>(this));
    for (int i = 0; i < index && *it; ++i)
        ++it;
    return *it;
}

void TTreeView::Expand(TTreeNode *node)
{
    if (!node || node->childCount() == 0)
        return;
    if (node->isExpanded())
        Q_EMIT Expanded(node);
    else
        node->setExpanded(true);
}

void TTreeView::setSelected(TTreeNode *node)
{
    if (node != currentItem())
        setCurrentItem(node);
}

void TTreeView::focusInEvent(QFocusEvent *event)
{
    // Gaining the focus must not select a node: the first one is selected by the user.
    const bool hadCurrent = currentIndex().isValid();
    const QSignalBlocker blocker(selectionModel());
    QTreeWidget::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

} // namespace Toolkit
