// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/treeview.h"

#include <QTreeWidgetItemIterator>

// The folder tree's search for an existing child done the plain way, as the reference its
// index must agree with: a walk of every node in depth-first order, the first whose parent is
// parent and whose text is text.
inline Toolkit::TTreeNode *walkForChild(Toolkit::TTreeView &tree, Toolkit::TTreeNode *parent,
                                        const QByteArray &text)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if ((*it)->parent() == parent && Toolkit::TTreeView::Text(*it) == text)
            return *it;
    }
    return nullptr;
}

// Checks FindChild against the walk for every node of the tree as parent (and none), with
// every text in texts; returns the first disagreement, or an empty text.
inline QByteArray findChildDisagreement(Toolkit::TTreeView &tree, const QByteArrayList &texts)
{
    QList<Toolkit::TTreeNode *> parents{nullptr};
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        parents << *it;
    for (Toolkit::TTreeNode *parent : parents) {
        for (const QByteArray &text : texts) {
            if (tree.FindChild(parent, text) != walkForChild(tree, parent, text)) {
                QByteArray path;
                for (Toolkit::TTreeNode *n = parent; n; n = n->parent())
                    path = Toolkit::TTreeView::Text(n) + '/' + path;
                return "below \"" + path + "\", the child \"" + text + '"';
            }
        }
    }
    return QByteArray();
}
