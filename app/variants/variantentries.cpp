// SPDX-License-Identifier: GPL-3.0-or-later
#include "variantentries.h"

#include "importer.h"
#include "newvariantdialog.h"

#include <app/window/listmenu.h>
#include <app/window/unit1.h>

// Adds the import and new-variant entries to the window's two menus and returns the importer,
// which the window owns as its parent.
Importer *addVariantEntries(TForm1 &form)
{
    auto *importer = new Importer(form.musicList(), form.Edit_repertoire, &form, form.disk());
    form.MusicsMenu->addEntry(QStringLiteral("Importer une musique…"),
                              [importer] { importer->chooseAndImport(); });
    form.VariantsMenu->addEntry(QStringLiteral("Nouvelle variante…"), [&form] {
        // Read when the entry is chosen, not when it is added, so the dialog gets the current
        // selection.
        const WindowState now = form.state();
        auto *dialog = new NewVariantDialog(now.folder, now.music, now.variant, &form);
        QObject::connect(dialog, &NewVariantDialog::made, &form, &TForm1::showNewVariant);
        dialog->show();
    });
    return importer;
}
