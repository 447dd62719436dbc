// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QTreeWidget>

namespace Toolkit {

using TTreeNode = QTreeWidgetItem;

// A tree of byte-string nodes.
// - AddChild appends a node as the last child of its parent, or as the last root.
// - Expanded comes after a node was expanded, by the user or by Expand(); Expand() raises it
//   synchronously also for a node that is already expanded, provided the node has children.
// - Change comes at once for every change of the selected node, by program or user; setting
//   the node already selected raises nothing.
class TTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TTreeView(QWidget *parent = nullptr);
    ~TTreeView() override;

    TTreeNode *AddChild(TTreeNode *parent, const QByteArray &text);
    // The first node in depth-first order whose parent is parent (none: a root) and whose text
    // is text, byte for byte; none when there is none. Found through an index, at the cost of
    // a hash lookup whatever the size of the tree.
    TTreeNode *FindChild(TTreeNode *parent, const QByteArray &text) const;
    // The node's text as it was added; empty for no node.
    static const QByteArray &Text(const TTreeNode *node);
    // Every node in depth-first order, roots in the order they were added.
    int Count() const;
    TTreeNode *Item(int index) const;
    void Expand(TTreeNode *node);

    TTreeNode *Selected() const { return currentItem(); }
    void setSelected(TTreeNode *node);

Q_SIGNALS:
    void Change(Toolkit::TTreeNode *node);
    void Expanded(Toolkit::TTreeNode *node);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void forgetChildren();

    int m_count = 0;
    // For each parent looked up, the first of its children of each text. Nodes that AddChild
    // appends come last among them, and are added as they come; any other change to the tree
    // has them all read again from the parents' children at the next look-up.
    mutable QHash<const TTreeNode *, QHash<QByteArray, TTreeNode *>> m_children;
    TTreeNode *m_adding = nullptr; // the node AddChild is inserting
};

} // namespace Toolkit
