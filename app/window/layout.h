// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

namespace Unit1 {

// Where the layout puts each control, in the order it places them. A rectangle may come out
// with a zero or negative width or height on a tiny window.
struct Layout
{
    QRect LabelHorloge;
    QRect ButtonDebut;
    QRect UpDownDebut;
    QRect ButtonDefaut;
    QRect ButtonTemps;
    QRect ProgressBar;
    QRect Label_Joue;
    QRect Repertoires;
    QRect Edit_repertoire;
    QRect Fichiers;
    QRect Edit_fichiers;
    QRect ListBoxVitesse;
    QRect Label_Nom_de_la_musique;
    // Not in the form description: the lesson plan's line, left of the buttons, above the
    // now-playing line.
    QRect Label_Programme;

    bool operator==(const Layout &) const = default;
};

// The places of the controls for a window of outer size w by h (frame and caption included).
// Every division truncates toward zero.
Layout layoutFor(int w, int h);

} // namespace Unit1
