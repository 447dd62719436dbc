// SPDX-License-Identifier: GPL-3.0-or-later
#include "failure.h"

#include <toolkit/systemerror.h>

#include <QFile>

namespace Loudness {

QString frenchMessage(const Failure &f)
{
    // The path is kept as the bytes the system uses; decodeName turns them into text for display.
    const QString name = QFile::decodeName(f.path);
    // In both templates %1 is the file and %2 the cause. They are filled by a single arg() call,
    // so a "%2" inside a file name is not taken for a placeholder.
    const QString measured = QStringLiteral("Le niveau de « %1 » n'a pas pu être mesuré : %2.");
    const QString kept = QStringLiteral("Le niveau mesuré n'a pas pu être gardé dans « %1 » : %2.");
    // There is no default case, so a compiler can warn when a new Problem has no message.
    switch (f.problem) {
    case Problem::None:
    case Problem::Cancelled:
        return QString();
    case Problem::Unreadable:
        return measured.arg(name, Toolkit::frenchCause(f.error, Toolkit::Access::Read));
    case Problem::NotRegular:
        return measured.arg(name, QStringLiteral("ce n'est pas un fichier ordinaire"));
    case Problem::NotAudio:
        return measured.arg(name, QStringLiteral("ce n'est pas un fichier son lisible"));
    case Problem::Empty:
        return measured.arg(name, QStringLiteral("le fichier ne contient aucun son"));
    case Problem::Unsupported:
        return measured.arg(name,
                            QStringLiteral("sa fréquence d'échantillonnage ou son nombre de "
                                           "canaux n'est pas pris en charge"));
    case Problem::ReadFailed:
        return measured.arg(name, QStringLiteral("la lecture du fichier a échoué"));
    case Problem::SavedNotOurs:
        // For the two problems of saving, f.path is the saved file and not the music, as save()
        // sets it.
        return kept.arg(name,
                        QStringLiteral("ce fichier n'a pas été fait par ce programme et il "
                                       "est laissé tel quel"));
    case Problem::SaveFailed:
        return kept.arg(name, Toolkit::frenchCause(f.error, Toolkit::Access::Write));
    }
    return QString();
}

} // namespace Loudness
