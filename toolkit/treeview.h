#pragma once

#include <QByteArray>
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

    TTreeNode *AddChild(TTreeNode *parent, const QByteArray &text);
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
    int m_count = 0;
};

} // namespace Toolkit
