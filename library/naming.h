// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace Library {

// The music a WAV file belongs to: the name before its first "_"; a name without "_" is the
// whole name less its four-character extension. A name that begins with "_" gives the empty
// music name.
QByteArray musicName(const QByteArray &fileName);
// The same, as a part of the name it is given.
QByteArrayView musicNameIn(QByteArrayView fileName);

// The variant a file of a music stands for: at most 1000 characters after the first "_", cut
// before the first ".wav" (exact, letter case included); empty when that part holds no ".wav",
// and empty for a name without "_", which is the music's plain file. Never trimmed.
QByteArray variantText(const QByteArray &fileName);

// The files of a selection: folder + music, then "_" + variant unless the variant is empty.
QByteArray fileBase(const QByteArray &Repertoire, const QByteArray &Musique,
                    const QByteArray &Vitesse);
QByteArray wavFileName(const QByteArray &Repertoire, const QByteArray &Musique,
                       const QByteArray &Vitesse);
QByteArray cueFileName(const QByteArray &Repertoire, const QByteArray &Musique,
                       const QByteArray &Vitesse);
// The default marker: a blank right after the first "_" of a WAV file's name marks the
// music's default variant ("Valse_ 90.wav"); the plain file marked is "Valse_ .wav".
// The file name without it: no blank directly after the first "_", and no "_" directly before
// the "." that follows then ("Valse_ .wav" is "Valse.wav").
QByteArray unmarkedName(const QByteArray &fileName);
// The file name of the same variant marked as the default: "_ " put after the music's name
// ("Valse_90.wav" -> "Valse_ 90.wav", "Valse.wav" -> "Valse_ .wav"). A name marked already
// stays; a name that does not end with ".wav" stays too (no music's file).
QByteArray markedName(const QByteArray &fileName);

// A music's title as the window shows it: the music, then a blank and the variant unless the
// variant is empty.
QByteArray musicTitle(const QByteArray &Musique, const QByteArray &Vitesse);

} // namespace Library
