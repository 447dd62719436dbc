// SPDX-License-Identifier: GPL-3.0-or-later
#include "cuecursor.h"

#include "cueentry.h"
#include "cuefile.h"

#include <climits>
#include <cstring>

// Keeps one entry parsed ahead of the play position: its time and caption wait in Temps_texte and
// Texte while Numero_texte already points past it. Loading parses entry 0, and each release saves
// the waiting caption and parses the next. A pending time of INT_MAX stops all releases, since no
// int position exceeds it.
std::optional<CueList> Textes;
bool Textes_charges = false;
int Nombre_textes = 0;
int Numero_texte = 0;
int Temps_texte = 0;
QByteArray Texte;

void Charge_textes(const QByteArray &path)
{
    Charge_textes_lus(readCueFile(path));
}

void Charge_textes_lus(std::optional<QByteArray> text)
{
    Textes.emplace();
    Textes_charges = false;
    if (!text) {
        Nombre_textes = 0;
        Numero_texte = 0;
        Temps_texte = INT_MAX;
        return;
    }
    Textes.emplace(std::move(*text));
    // Even an empty file thus has one entry, pending at 1677721500 ms.
    Textes->Add(CueTerminator);
    Textes_charges = true;
    Nombre_textes = Textes->Count();
    Numero_texte = 0;
    Texte_suivant();
}

void Texte_suivant()
{
    if (!Textes || Numero_texte < 0 || Numero_texte >= Nombre_textes) {
        Temps_texte = INT_MAX;
        return;
    }
    const QByteArrayView entry = Textes->Strings(Numero_texte);
    const CueEntry parsed = parseCueEntry(entry);
    Temps_texte = parsed.timeMs;
    // Into the caption's own buffer: no allocation per entry while it is not shared.
    Texte.resize(entry.size() - parsed.captionAt);
    if (!Texte.isEmpty())
        std::memcpy(Texte.data(), entry.data() + parsed.captionAt, size_t(Texte.size()));
    ++Numero_texte;
}

void releaseDueCaptions(const std::function<int()> &position,
                        const std::function<void(const QByteArray &)> &Affiche_titre)
{
    if (!Textes_charges)
        return;
    QByteArray shown;
    bool released = false;
    // Strictly past: a caption at 1200 ms is released from 1201 ms on.
    for (int n = 0; n < MaxCaptionsPerTick && position() > Temps_texte; ++n) {
        shown = Texte;
        released = true;
        Texte_suivant();
    }
    if (released)
        Affiche_titre(shown);
}

void rewindCaptions()
{
    // The next tick runs through the captions already due again and shows the last one it reaches.
    Numero_texte = 0;
    Texte_suivant();
}

void resetCueCursor()
{
    Textes.reset();
    Textes_charges = false;
    Nombre_textes = 0;
    Numero_texte = 0;
    Temps_texte = 0;
    Texte = QByteArray();
}
