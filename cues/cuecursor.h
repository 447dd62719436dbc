// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cuelist.h"

#include <QByteArray>

#include <functional>
#include <optional>

// The cue cursor: the captions of the music being played, released one after the other, in file
// order, as the play position passes their times. State of the whole run, shared by the play
// start, the tick and the seeks.

// The entries of the cue file read last, then the terminator; no list before the first load.
extern std::optional<CueList> Textes;
// Whether the cue file of the latest play start was opened and read.
extern bool Textes_charges;
// Entries in Textes, the terminator included.
extern int Nombre_textes;
// Index of the next entry to parse.
extern int Numero_texte;
// Time of the pending caption in milliseconds; 2147483647 once the list is used up or could not
// be read (0 before the first load, when Textes_charges keeps it from being looked at).
extern int Temps_texte;
// The pending caption.
extern QByteArray Texte;

// Reads the cue file at path into the cursor and makes its first entry pending. Never reports
// anything: a file that cannot be read leaves no caption pending.
void Charge_textes(const QByteArray &path);
// The same with the file read already (readCueFile), off the window's thread.
void Charge_textes_lus(std::optional<QByteArray> text);

// Parses the entry at Numero_texte into the pending caption and moves on to the next entry.
void Texte_suivant();

// The release of one tick: while position() is past the pending caption's time, that caption is
// released and the next entry becomes pending. position() is read anew for each test. Only the
// last caption released is handed to Affiche_titre: the title would show it over all the
// others within the same tick anyway, and a tick that passes millions of entries (a stray huge
// file) stays cheap. At most MaxCaptionsPerTick are released per tick; the rest follow at the
// next ticks, so such a file cannot freeze the window.
void releaseDueCaptions(const std::function<int()> &position,
                        const std::function<void(const QByteArray &)> &Affiche_titre);
inline constexpr int MaxCaptionsPerTick = 10000;

// Back to the first entry, after a jump of the play position.
void rewindCaptions();

// Puts every variable of the cursor back to its value at the start of the run.
void resetCueCursor();
