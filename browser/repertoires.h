// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fsworker/asker.h"
#include "toolkit/edit.h"
#include "toolkit/treeview.h"

class TFichiers;

// The folder tree: one root per sub-folder of the working directory, read lazily two levels
// below what is open. Selecting a node puts its path into Edit_chemin and lists its musics.
class TRepertoires : public Toolkit::TTreeView
{
    Q_OBJECT
public:
    explicit TRepertoires(QWidget *owner);

    bool Actif = true; // false while the expanded handler re-reads, against its own echo
    Toolkit::TEdit *Edit_chemin = nullptr; // not owned
    TFichiers *Liste_fichiers = nullptr; // not owned
    QByteArray Chemin; // the path last handed to the change handler
    // Reads the folders of a selection or an expansion off the window's thread; none: read here.
    FsWorker::Asker *Disque = nullptr; // not owned

    // Adds a root for the folder name of the working directory and reads its sub-folders.
    void Initialise(QByteArray name);
    // Brings the children of parent (the node of the folder path) up to date, depth levels deep.
    void Ajoute_repertoire(QByteArray path, Toolkit::TTreeNode *parent, int depth);
    // "A/B/C/" for C below B below the root A; empty for no node.
    QByteArray CheminComplet(Toolkit::TTreeNode *node);

    void TRepertoiresChange(QObject *sender, Toolkit::TTreeNode *node);
    void TRepertoiresExpanded(QObject *sender, Toolkit::TTreeNode *node);

private:
    // The handlers' work, once the folders it reads are at hand.
    void changeTo(Toolkit::TTreeNode *node);
    void expandNow(Toolkit::TTreeNode *node);
    // A folder chosen and dropped before it was read: the node of the folder the lists show
    // selected again, so that a click on the dropped one chooses it again.
    void backToShown(Toolkit::TTreeNode *dropped);
    bool m_goingBack = false; // against the echo of backToShown's selection
};
