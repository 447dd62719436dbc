// SPDX-License-Identifier: GPL-3.0-or-later
// Making the chosen variant the music's default.
#include "unit1.h"

#include <library/defaultmarking.h>

using namespace Unit1;

void TForm1::ButtonDefautClick(QObject *)
{
    markDefault(Repertoire, Musique, Vitesse);
    listVariants();
    ListBoxVitesseMouseDown(nullptr, Qt::LeftButton, Qt::NoModifier, 0, 0);
}
