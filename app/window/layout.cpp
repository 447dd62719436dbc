// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout.h"

namespace Unit1 {

Layout layoutFor(int w, int h)
{
    const int cw = w - 16;
    const int ch = h - 40;
    const int x1 = (cw - 8) / 4 + 8; // left edge of the music list
    const int x2 = (cw - 8) / 2 + 8; // left edge of the right-hand column
    const int y1 = (ch - 8) / 4 + 8; // top of the progress bar
    const int y2 = y1 + 40; // top of the two edit fields
    const int listTop = y2 + 40;
    const int listHeight = ch - y2 - 48;
    return {
        .LabelHorloge = {cw - 146, 16, 130, 45},
        .ButtonDebut = {cw - 80, y1 - 32, 56, 24},
        .UpDownDebut = {cw - 24, y1 - 32, 17, 24},
        .ButtonDefaut = {cw - 80, y1 - 64, 72, 24},
        .ButtonTemps = {cw - 80, y1 - 96, 72, 24},
        .ProgressBar = {8, y1, cw - 16, 32},
        .Label_Joue = {8, y1 - 24, cw - 16, 16},
        .Repertoires = {8, listTop, x1 - 16, listHeight},
        .Edit_repertoire = {8, y2, x2 - 16, 32},
        .Fichiers = {x1, listTop, x2 - x1 - 8, listHeight},
        .Edit_fichiers = {x2, y2, cw - x2 - 8, 32},
        .ListBoxVitesse = {x2, listTop, cw - x2 - 8, listHeight},
        .Label_Nom_de_la_musique = {8, 8, cw - 8, y1 - 40},
        .Label_Programme = {8, y1 - 48, cw - 96, 20},
    };
}

} // namespace Unit1
