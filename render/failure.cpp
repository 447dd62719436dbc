// SPDX-License-Identifier: GPL-3.0-or-later
#include "failure.h"

#include "tempo.h"

#include <toolkit/systemerror.h>

#include <QFile>

#include <cerrno>
#include <cstring>

namespace Render {

namespace {

QString frenchCause(int error)
{
    return Toolkit::frenchCause(error, Toolkit::Access::Any);
}

QByteArray englishCause(int error)
{
    return error ? QByteArray(std::strerror(error)) : QByteArray("unknown error");
}

} // namespace

QString frenchMessage(const Failure &f)
{
    const QString name = QFile::decodeName(f.path);
    switch (f.problem) {
    case Problem::None:
        return QString();
    case Problem::Cancelled:
        return QStringLiteral("« %1 » n'a pas été fait : annulé.").arg(name);
    case Problem::TempoOutOfRange:
        return QStringLiteral("Le tempo doit être compris entre %1 et %2 %.")
            .arg(MinPercent)
            .arg(MaxPercent);
    case Problem::SourceUnreadable:
        return QStringLiteral("Impossible de lire « %1 » : %2.").arg(name, frenchCause(f.error));
    case Problem::SourceNotRegular:
        return QStringLiteral("« %1 » n'est pas un fichier ordinaire.").arg(name);
    case Problem::SourceNotAudio:
        return QStringLiteral("« %1 » n'est pas un fichier son que Velmaro sait lire.").arg(name);
    case Problem::SourceEmpty:
        return QStringLiteral("« %1 » ne contient aucun son.").arg(name);
    case Problem::SourceReadFailed:
        return QStringLiteral("« %1 » n'a pas pu être relu jusqu'au bout.").arg(name);
    case Problem::EngineNotR3:
        return QStringLiteral("La bibliothèque Rubber Band installée n'offre pas son moteur R3 : "
                              "aucune variante n'est faite.");
    case Problem::FolderUnwritable:
        return QStringLiteral("Impossible d'écrire dans le dossier « %1 » : %2.")
            .arg(name, frenchCause(f.error));
    case Problem::DiskFull:
        return QStringLiteral("« %1 » n'a pas été fait : le disque est plein.").arg(name);
    case Problem::WriteFailed:
        return QStringLiteral("« %1 » n'a pas pu être écrit : %2.").arg(name, frenchCause(f.error));
    case Problem::TargetExists:
        return QStringLiteral("« %1 » existe déjà : il n'est jamais remplacé.").arg(name);
    case Problem::RenameFailed:
        return QStringLiteral("« %1 » n'a pas pu prendre son nom : %2.")
            .arg(name, frenchCause(f.error));
    case Problem::CueTargetExists:
        return QStringLiteral("La variante est faite, mais « %1 » existe déjà : ses textes "
                              "n'ont pas été recopiés.")
            .arg(name);
    case Problem::NameEmpty:
        return QStringLiteral("Le nom de la variante est vide.");
    case Problem::NameHasSlash:
        return QStringLiteral("Le nom de la variante ne peut pas contenir « / ».");
    case Problem::NameHasNul:
        return QStringLiteral("Le nom de la variante ne peut pas contenir de caractère nul.");
    case Problem::NameLeadingBlank:
        return QStringLiteral("Le nom de la variante ne peut pas commencer par un espace : "
                              "c'est la marque de la variante par défaut.");
    case Problem::NameHasExtension:
        return QStringLiteral("Le nom de la variante ne peut pas contenir « .wav ».");
    case Problem::NameTooLong:
        return QStringLiteral("Le nom de la variante est trop long pour un nom de fichier.");
    }
    return QString();
}

QByteArray englishReason(const Failure &f)
{
    switch (f.problem) {
    case Problem::None:
        return QByteArray();
    case Problem::Cancelled:
        return "cancelled";
    case Problem::TempoOutOfRange:
        return "tempo must be from " + QByteArray::number(MinPercent) + " to "
            + QByteArray::number(MaxPercent) + " percent";
    case Problem::SourceUnreadable:
    case Problem::FolderUnwritable:
    case Problem::WriteFailed:
    case Problem::RenameFailed:
        return englishCause(f.error);
    case Problem::SourceNotRegular:
        return "not a regular file";
    case Problem::SourceNotAudio:
        return f.detail.isEmpty() ? QByteArray("not an audio file")
                                  : "not an audio file (" + f.detail + ")";
    case Problem::SourceEmpty:
        return "holds no sound";
    case Problem::SourceReadFailed:
        return "could not be read through again";
    case Problem::EngineNotR3:
        return "the installed Rubber Band library did not give its R3 engine";
    case Problem::DiskFull:
        return englishCause(ENOSPC);
    case Problem::TargetExists:
        return "File exists; not replaced";
    case Problem::CueTargetExists:
        return "File exists; the variant was made without its cue file";
    case Problem::NameEmpty:
        return "the variant name is empty";
    case Problem::NameHasSlash:
        return "a variant name cannot hold '/'";
    case Problem::NameHasNul:
        return "a variant name cannot hold a NUL byte";
    case Problem::NameLeadingBlank:
        return "a variant name cannot begin with a blank, the default variant's mark";
    case Problem::NameHasExtension:
        return "a variant name cannot hold '.wav'";
    case Problem::NameTooLong:
        return "the variant name is too long for a file name";
    }
    return QByteArray();
}

} // namespace Render
