// SPDX-License-Identifier: GPL-3.0-or-later
// A variant made while the window goes on: listed and chosen when its music is still the chosen
// one.
#include "unit1.h"

#include <toolkit/listbox.h>

using namespace Unit1;

void TForm1::showNewVariant(const QByteArray &folder, const QByteArray &music,
                            const QByteArray &variant)
{
    // The user may have gone to another music meanwhile: its list stays as it is.
    if (folder != Repertoire || music != Musique)
        return;
    listVariants();
    int row = 0;
    for (int i = 0; i < ListBoxVitesse->Count(); ++i)
        if (ListBoxVitesse->Items(i) == variant)
            row = i;
    chooseVariantRow(row);
}
