// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Makes the variant Vitesse the default of the music Musique in the folder Repertoire (a path
// ending in "/", or empty for the working directory), by renaming files: every file of the music
// loses the default marker (a blank after the first "_"), then the chosen variant's WAV file and
// its cue file get it. Vitesse loses its leading blanks, so that the marked default itself, once
// unmarked, is named by it. No rename ever replaces or removes a file; a rename that fails is
// passed over, and nothing is reported. Listing the variants again is the caller's business.
void markDefault(const QByteArray &Repertoire, const QByteArray &Musique, QByteArray &Vitesse);

// The WAV file of the variant that path names, under the name it has now: path itself when
// something is there, else the same variant with the default marker or without it
// (library/naming.h), whichever is a file; path when neither is.
QByteArray variantFileNow(const QByteArray &path);
