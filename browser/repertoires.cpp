// SPDX-License-Identifier: GPL-3.0-or-later
#include "repertoires.h"

#include "fichiers.h"

#include "fsworker/snapshot.h"
#include "toolkit/guard.h"

#include <QPalette>
#include <QScopeGuard>
#include <QScopedValueRollback>

using FsWorker::FolderSearch;
using Toolkit::SearchEntry;
using Toolkit::SearchFilter;
using Toolkit::TTreeNode;

TRepertoires::TRepertoires(QWidget *owner)
    : Toolkit::TTreeView(owner)
{
    // The selected folder stays highlighted as strongly while another control has the focus.
    QPalette p = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);

    connect(this, &Toolkit::TTreeView::Change, this,
            Toolkit::guarded([this](TTreeNode *node) { TRepertoiresChange(this, node); }));
    connect(this, &Toolkit::TTreeView::Expanded, this,
            Toolkit::guarded([this](TTreeNode *node) { TRepertoiresExpanded(this, node); }));
}

void TRepertoires::Initialise(QByteArray name)
{
    TTreeNode *root = AddChild(nullptr, name);
    Ajoute_repertoire(name + '/', root, 1);
}

void TRepertoires::Ajoute_repertoire(QByteArray path, TTreeNode *parent, int depth)
{
    --depth;
    FolderSearch search(path + "*.*", SearchFilter::FoldersAndFiles);
    SearchEntry entry;
    while (search.next(entry)) {
        if (entry.name == "." || entry.name == ".." || !entry.isFolder)
            continue;
        // The tree's first child of parent with that name, as a walk of every node in order
        // would find it; there is at most one.
        TTreeNode *match = FindChild(parent, entry.name);
        if (!match)
            match = AddChild(parent, entry.name);
        if (depth != 0)
            Ajoute_repertoire(path + entry.name + '/', match, depth);
    }
}

QByteArray TRepertoires::CheminComplet(TTreeNode *node)
{
    QByteArray s;
    for (; node; node = node->parent())
        s = Text(node) + '/' + s;
    return s;
}

void TRepertoires::TRepertoiresChange(QObject *, TTreeNode *node)
{
    if (m_goingBack)
        return;
    if (Disque && !FsWorker::Applying::now()) {
        // The folder's one read serves the variant list emptied on the way and the music list,
        // which need to know only what the WAVs are.
        FsWorker::Action listing = FsWorker::Action::listing(CheminComplet(node));
        listing.needs = FsWorker::NeedWavs;
        Disque->ask(
            listing,
            [this, node](const FsWorker::Answer &answer) {
                FsWorker::Applying applying(answer.snapshot);
                changeTo(node);
            },
            [this, node] { backToShown(node); });
        return;
    }
    changeTo(node);
}

void TRepertoires::backToShown(TTreeNode *dropped)
{
    // Another folder clicked since is the selection now, and its own read is under way.
    if (currentItem() != dropped)
        return;
    const QByteArray shown = Liste_fichiers ? Liste_fichiers->Repertoire_affiche : Chemin;
    TTreeNode *node = nullptr;
    for (const QByteArray &part : shown.split('/')) {
        if (part.isEmpty())
            continue;
        node = FindChild(node, part);
        if (!node)
            break;
    }
    const QScopedValueRollback goingBack(m_goingBack, true);
    if (node)
        setSelected(node);
    else
        setCurrentItem(nullptr);
}

void TRepertoires::changeTo(TTreeNode *node)
{
    Chemin = CheminComplet(node);
    if (Edit_chemin)
        Edit_chemin->setText(Chemin);
    if (Liste_fichiers)
        Liste_fichiers->Affiche(Chemin);
}

void TRepertoires::TRepertoiresExpanded(QObject *, TTreeNode *node)
{
    if (!Actif)
        return;
    if (Disque && !FsWorker::Applying::now()) {
        // The node's folder (its sub-folders and its musics) and each sub-folder's, read once.
        Disque->ask(FsWorker::Action::listing(CheminComplet(node), true),
                    [this, node](const FsWorker::Answer &answer) {
                        FsWorker::Applying applying(answer.snapshot);
                        expandNow(node);
                    });
        return;
    }
    expandNow(node);
}

void TRepertoires::expandNow(TTreeNode *node)
{
    if (!Actif)
        return;
    Actif = false;
    {
        // Should the tree fail to take a node, later expansions must still work.
        const auto reactivate = qScopeGuard([this] { Actif = true; });
        Ajoute_repertoire(CheminComplet(node), node, 2);
        // Re-raises the expanded notification, which finds Actif false.
        Expand(node);
    }
    setSelected(node);
}
