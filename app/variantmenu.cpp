// SPDX-License-Identifier: GPL-3.0-or-later
// The menu of a right press on a variant, and what its entries open.
#include "listmenu.h"
#include "newvariantdialog.h"
#include "unit1.h"

#include <toolkit/listbox.h>

using namespace Unit1;

void TForm1::buildVariantMenu()
{
    VariantsMenu = new ListMenu(ListBoxVitesse, ListMenu::OnRows);
    VariantsMenu->setObjectName(QStringLiteral("VariantsMenu"));
    VariantsMenu->addEntry(QStringLiteral("Nouvelle variante…"), [this] { openNewVariant(); });
}

void TForm1::openNewVariant()
{
    auto *dialog = new NewVariantDialog(Repertoire, Musique, Vitesse, this);
    connect(dialog, &NewVariantDialog::made, this, &TForm1::showNewVariant);
    dialog->show();
}

void TForm1::showNewVariant(const QByteArray &folder, const QByteArray &music,
                            const QByteArray &variant)
{
    // The user may have gone to another music meanwhile: its list stays as it is.
    if (folder != Repertoire || music != Musique)
        return;
    listVariants();
    for (int i = 0; i < ListBoxVitesse->Count(); ++i)
        if (ListBoxVitesse->Items(i) == variant)
            ListBoxVitesse->setItemIndex(i);
    ListBoxVitesseMouseDown(ListBoxVitesse, Qt::LeftButton, Qt::NoModifier, 0, 0);
}
