#include "treeview.h"

#include "text.h"

#include <QTreeWidgetItemIterator>

namespace Toolkit {

namespace {

// A node that keeps its text as the bytes it was given, beside the text it shows; the folder
// tree compares them for every node it walks.
class Node : public QTreeWidgetItem
{
public:
    explicit Node(const QByteArray &text)
        : QTreeWidgetItem(UserType)
        , bytes(text)
    {
        setText(0, decodeText(text));
    }
    QTreeWidgetItem *clone() const override { return new Node(*this); }
    QByteArray bytes;
};

} // namespace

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
    auto *node = new Node(text);
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    ++m_count;
    return node;
}

const QByteArray &TTreeView::Text(const TTreeNode *node)
{
    static const QByteArray none;
    if (node && node->type() == QTreeWidgetItem::UserType)
        return static_cast<const Node *>(node)->bytes;
    return none;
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
