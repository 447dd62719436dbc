#pragma once

#include <QRect>

#include <array>

namespace Unit1 {

// The controls that the layout places, in the order it places them.
enum class Placed {
    LabelHorloge,
    ButtonDebut,
    UpDownDebut,
    ButtonDefaut,
    ButtonTemps,
    ProgressBar,
    Label_Joue,
    Repertoires,
    Edit_repertoire,
    Fichiers,
    Edit_fichiers,
    ListBoxVitesse,
    Label_Nom_de_la_musique,
};
constexpr int PlacedCount = int(Placed::Label_Nom_de_la_musique) + 1;

// Left, top, width and height of each placed control for a window of outer size w by h.
// Every division truncates toward zero; sizes may come out zero or negative on a tiny window.
struct Placement
{
    int left, top, width, height;
    bool operator==(const Placement &) const = default;
};
std::array<Placement, PlacedCount> layoutFor(int w, int h);

} // namespace Unit1
