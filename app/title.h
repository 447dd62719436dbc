// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace Unit1 {

// The chosen music's title: the music, then a blank and the variant unless the variant is empty.
inline QByteArray musicTitle(const QByteArray &musique, const QByteArray &vitesse)
{
    return vitesse.isEmpty() ? musique : musique + ' ' + vitesse;
}

// Point size of the big title: 60 points while the title has at most outerWidth / 60
// characters, else outerWidth / characters (0 once it has more characters than pixels).
constexpr int titlePointSize(int characters, int outerWidth)
{
    return characters > outerWidth / 60 ? outerWidth / characters : 60;
}

} // namespace Unit1
