// SPDX-License-Identifier: GPL-3.0-or-later
#include "variants.h"

#include "liste.h"
#include "naming.h"

#include "fsworker/snapshot.h"

using FsWorker::FolderSearch;
using Toolkit::SearchEntry;
using Toolkit::SearchFilter;

void Liste_vitesses(const QByteArray &Repertoire, const QByteArray &Musique,
                    const VariantListControls &controls)
{
    controls.enableDefaultButton();
    controls.clearVariants();
    // The list is shared with the music list, so whatever was left in it would otherwise show up
    // as variants.
    Liste->Clear();
    const QByteArray base = Repertoire + Musique;
    SearchEntry entry;
    {
        FolderSearch plain(base + ".wav", SearchFilter::FilesOnly);
        if (plain.next(entry))
            Liste->Add(QByteArray());
    }
    {
        FolderSearch variants(base + "_*.wav", SearchFilter::FilesOnly);
        // The text is not trimmed, so the marked default keeps its leading blank in the list.
        while (variants.next(entry))
            Liste->Add(Library::variantText(entry.name));
    }
    // Rows are sent once both searches are over, since a sorted list may still insert before
    // earlier entries while it fills.
    for (int i = 0; i < Liste->Count(); ++i)
        controls.addVariant(Liste->Strings(i));
}
