// SPDX-License-Identifier: GPL-3.0-or-later
#include "fichiers.h"

#include "fsworker/asker.h"
#include "fsworker/snapshot.h"
#include "library/liste.h"
#include "library/naming.h"
#include "toolkit/filesearch.h"
#include "toolkit/guard.h"
#include "toolkit/text.h"

#include <QScopeGuard>

#include <utility>

using FsWorker::FolderSearch;
using Toolkit::SearchEntry;
using Toolkit::SearchFilter;

TFichiers::TFichiers(QWidget *owner)
    : Toolkit::TListBox(owner)
{
    connect(this, &Toolkit::TListBox::Click, this,
            Toolkit::guarded([this] { TFichierClick(this); }));
}

void TFichiers::Affiche(QByteArray path)
{
    Clear();
    // Liste's old texts go once the new ones are there (below), on every way out: memory freed
    // just before it is needed again would go back to the system, to be asked for again.
    auto emptyListe = qScopeGuard([] { Liste->Clear(); });
    // A path without any "/" is cut down to nothing, and asking for the last character of
    // nothing raises the range error.
    while (Toolkit::charAt(path, path.size()) != '/')
        path.chop(1);
    Repertoire_affiche = path;
    {
        // Gathered in the order of the search, then sorted all at once.
        m_found.clear();
        FolderSearch search(path + "*.wav", SearchFilter::FilesOnly);
        SearchEntry entry;
        while (search.next(entry))
            m_found.append(Library::musicNameIn(entry.name));
        Toolkit::TStringList listed;
        listed.AddAll(m_found);
        std::swap(*Liste, listed);
        emptyListe.dismiss();
    }
    AddAll(*Liste);
}

void TFichiers::TFichierClick(QObject *)
{
    if (!Edit_nom)
        return;
    const QByteArray name = Items(ItemIndex());
    if (Disque && !FsWorker::Applying::now()) {
        // The music's variants are searched on the disk as it is now, in one read of its folder
        // that serves both searches (the music itself, then its variants).
        FsWorker::Action listing = FsWorker::Action::listing(Repertoire_affiche);
        listing.needs = FsWorker::NeedWavs;
        Disque->ask(listing, [this, name](const FsWorker::Answer &answer) {
            FsWorker::Applying applying(answer.snapshot);
            Edit_nom->setText(name);
        });
        return;
    }
    Edit_nom->setText(name);
}
