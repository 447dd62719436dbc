// SPDX-License-Identifier: GPL-3.0-or-later
#include "fichiers.h"

#include "library/liste.h"
#include "library/naming.h"
#include "toolkit/filesearch.h"
#include "toolkit/guard.h"
#include "toolkit/text.h"

using Toolkit::FileSearch;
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
    Liste->Clear();
    // A path without any "/" is cut down to nothing, and asking for the last character of
    // nothing raises the range error.
    while (Toolkit::charAt(path, path.size()) != '/')
        path.chop(1);
    Repertoire_affiche = path;
    {
        // Gathered in the order of the search, then added to Liste all at once.
        QByteArrayList musics;
        FileSearch search(path + "*.wav", SearchFilter::FilesOnly);
        SearchEntry entry;
        while (search.next(entry))
            musics << Library::musicName(entry.name);
        Liste->AddAll(musics);
    }
    for (int i = 0; i < Liste->Count(); ++i)
        Add(Liste->Strings(i), Liste->Keys(i));
}

void TFichiers::TFichierClick(QObject *)
{
    if (!Edit_nom)
        return;
    const QByteArray name = Items(ItemIndex());
    Edit_nom->setText(name);
}
