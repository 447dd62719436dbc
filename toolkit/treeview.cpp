// SPDX-License-Identifier: GPL-3.0-or-later
#include "treeview.h"

#include "keyboardfocus.h"
#include "text.h"

#include <QFocusEvent>

#include <QScopedValueRollback>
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

    // Nodes removed, moved, sorted or inserted through QTreeWidget's own API: the index of
    // children no longer tells the first match. Told both before and after, so that a look-up
    // made in between, by a slot of someone else, cannot keep a node that is going.
    QAbstractItemModel *m = model();
    const auto forget = [this] { forgetChildren(); };
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(m, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(m, &QAbstractItemModel::rowsAboutToBeMoved, this, forget);
    connect(m, &QAbstractItemModel::rowsMoved, this, forget);
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(m, &QAbstractItemModel::modelReset, this, forget);
    connect(m, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
    connect(m, &QAbstractItemModel::layoutChanged, this, forget);
    connect(m, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!m_adding || first != last
                    || itemFromIndex(model()->index(first, 0, parent)) != m_adding)
                    forgetChildren();
            });
}

TTreeView::~TTreeView()
{
    // The base class empties the model after this class's members are gone.
    model()->disconnect(this);
}

TTreeNode *TTreeView::AddChild(TTreeNode *parent, const QByteArray &text)
{
    auto *node = new Node(text);
    {
        const QScopedValueRollback<TTreeNode *> adding(m_adding, node);
        if (parent)
            parent->addChild(node);
        else
            addTopLevelItem(node);
    }
    ++m_count;
    // Appended after every node with the same parent, it is the first of its text only when
    // no other comes before it. A node added below one that is not in this tree is not in the
    // walk either.
    if (node->treeWidget() == this) {
        const auto known = m_children.find(parent);
        if (known != m_children.end() && !known->contains(text))
            known->insert(text, node);
    }
    return node;
}

TTreeNode *TTreeView::FindChild(TTreeNode *parent, const QByteArray &text) const
{
    // A node without children has none of that name: the folders a reading finds for the first
    // time are added without a look-up each. Nor is a node out of this tree in its walk.
    if (parent && (parent->childCount() == 0 || parent->treeWidget() != this))
        return nullptr;
    auto known = m_children.find(parent);
    if (known == m_children.end()) {
        // Its children in order: the first of each text stays.
        const int n = parent ? parent->childCount() : topLevelItemCount();
        QHash<QByteArray, TTreeNode *> children;
        children.reserve(n);
        for (int i = 0; i < n; ++i) {
            TTreeNode *child = parent ? parent->child(i) : topLevelItem(i);
            if (!children.contains(Text(child)))
                children.insert(Text(child), child);
        }
        known = m_children.insert(parent, std::move(children));
    }
    return known->value(text, nullptr);
}

void TTreeView::forgetChildren()
{
    m_children.clear();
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
    {
        const QSignalBlocker blocker(selectionModel());
        QTreeWidget::focusInEvent(event);
        if (!hadCurrent && currentIndex().isValid())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    if (!isKeyboardFocusReason(event->reason()))
        return;
    // The chosen folder is told after the tree.
    whenFocusTold(this, [this] {
        if (const QModelIndex current = currentIndex(); current.isValid())
            currentChanged(current, current);
    });
}

} // namespace Toolkit
