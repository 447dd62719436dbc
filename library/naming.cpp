// SPDX-License-Identifier: GPL-3.0-or-later
#include "naming.h"

namespace Library {

namespace {
// More than any file name holds; kept so that the rule reads the same everywhere.
constexpr qsizetype MaxVariantLength = 1000;
} // namespace

QByteArray musicName(const QByteArray &fileName)
{
    return musicNameIn(fileName).toByteArray();
}

// The result is a view into the bytes passed in, so it holds only while those bytes live;
// musicName copies it for callers that keep the name.
QByteArrayView musicNameIn(QByteArrayView fileName)
{
    const qsizetype underscore = fileName.indexOf('_');
    if (underscore >= 0)
        return fileName.first(underscore);
    // A name shorter than four characters would give a negative length: "abc" gives 3 - 4 = -1,
    // raised to 0, so the music name is empty.
    return fileName.first(qMax<qsizetype>(0, fileName.size() - 4));
}

QByteArray variantText(const QByteArray &fileName)
{
    const qsizetype underscore = fileName.indexOf('_');
    if (underscore < 0)
        return QByteArray();
    const QByteArray v = fileName.mid(underscore + 1, MaxVariantLength);
    // The search runs on the part after the "_": "Valse_90.wav" gives "90.wav", found at 2, hence
    // "90".
    const qsizetype extension = v.indexOf(".wav");
    return extension < 0 ? QByteArray() : v.left(extension);
}

QByteArray fileBase(const QByteArray &Repertoire, const QByteArray &Musique,
                    const QByteArray &Vitesse)
{
    if (Vitesse.isEmpty())
        return Repertoire + Musique;
    return Repertoire + Musique + '_' + Vitesse;
}

QByteArray wavFileName(const QByteArray &Repertoire, const QByteArray &Musique,
                       const QByteArray &Vitesse)
{
    return fileBase(Repertoire, Musique, Vitesse) + ".wav";
}

QByteArray cueFileName(const QByteArray &Repertoire, const QByteArray &Musique,
                       const QByteArray &Vitesse)
{
    return fileBase(Repertoire, Musique, Vitesse) + ".txt";
}

QByteArray unmarkedName(const QByteArray &name)
{
    QByteArray b = name;
    const qsizetype u = b.indexOf('_');
    if (u < 0)
        return b;
    // All the blanks go, not just one: "Valse_  90.wav" becomes "Valse_90.wav". The size is
    // checked at each turn because the name shrinks.
    while (u + 1 < b.size() && b.at(u + 1) == ' ')
        b.remove(u + 1, 1);
    // This must follow the loop: "Valse_ .wav" is "Valse_.wav" by now, and loses its "_" to become
    // the plain "Valse.wav".
    if (u + 1 < b.size() && b.at(u + 1) == '.')
        b.remove(u, 1);
    return b;
}

QByteArray markedName(const QByteArray &name)
{
    if (!name.endsWith(".wav"))
        return name;
    const qsizetype u = name.indexOf('_');
    if (u >= 0 && u + 1 < name.size() && name.at(u + 1) == ' ')
        return name;
    // The test for ".wav" above guarantees that there are four characters to chop.
    if (u < 0) // the plain file: an empty variant, marked
        return name.chopped(4) + "_ .wav";
    return name.left(u) + "_ " + name.mid(u + 1);
}

QByteArray musicTitle(const QByteArray &Musique, const QByteArray &Vitesse)
{
    return Vitesse.isEmpty() ? Musique : Musique + ' ' + Vitesse;
}

} // namespace Library
