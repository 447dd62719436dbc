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

} // namespace Library
