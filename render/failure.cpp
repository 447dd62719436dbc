// SPDX-License-Identifier: GPL-3.0-or-later
#include "failure.h"

#include "jobs.h"
#include "tempo.h"

#include <toolkit/systemerror.h>

#include <QFile>

#include <cerrno>
#include <cstring>

namespace Render {

namespace {

// Puts a Failure into words: a full French sentence for the window, a short English reason for a
// command line. Both come from one switch over Problem and keep no state, so a new Problem needs a
// case in each, or its text stays empty. Most French sentences quote the path held in the Failure,
// while the English ones leave the file name to whoever prints them. Where a system error explains
// the problem, its number goes through a helper that words it in the language at hand.
QString frenchCause(int error)
{
    return Toolkit::frenchCause(error, Toolkit::Access::Any);
}

// Zero means that no errno was recorded, and strerror(0) would read as a success, so it gets words
// of its own. The QByteArray copies the text, which a later strerror() call may overwrite.
QByteArray englishCause(int error)
{
    return error ? QByteArray(std::strerror(error)) : QByteArray("unknown error");
}

} // namespace

// The path is raw bytes and is decoded once here, for display. The switch has no default, so that
// a compiler with switch warnings on can point at a Problem left without a sentence.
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
        // Both values go into one arg() call, which fills the markers in a single pass. With two
        // chained calls, a file named "a%2.wav" would have its own "%2" replaced by the cause.
        return QStringLiteral("Impossible de lire « %1 » : %2.").arg(name, frenchCause(f.error));
    case Problem::SourceNotRegular:
        return QStringLiteral("« %1 » n'est pas un fichier ordinaire.").arg(name);
    case Problem::SourceNotAudio:
        return QStringLiteral("« %1 » n'est pas un fichier son que Velmaro sait lire.").arg(name);
    case Problem::SourceEmpty:
        return QStringLiteral("« %1 » ne contient aucun son.").arg(name);
    case Problem::SourceTooShort:
        // The limit is written out in words, here and in englishReason(), though renderVariant()
        // tests MinSourceMs: the constant and both texts have to change together.
        return QStringLiteral("« %1 » dure moins d'un cinquième de seconde : c'est trop court pour "
                              "en faire une variante.")
            .arg(name);
    case Problem::RateOutOfRange:
        return QStringLiteral("« %1 » n'a pas une fréquence d'échantillonnage de %2 à %3 Hz : "
                              "aucune variante n'en est faite.")
            .arg(name, QString::number(MinRate), QString::number(MaxRate));
    case Problem::TooManyChannels:
        return QStringLiteral("« %1 » a plus de %2 canaux : Velmaro ne le lit pas.")
            .arg(name, QString::number(MaxChannels));
    case Problem::SourceReadFailed:
        return QStringLiteral("« %1 » n'a pas pu être relu jusqu'au bout.").arg(name);
    case Problem::EngineNotR3:
        return QStringLiteral("La bibliothèque Rubber Band installée n'offre pas son moteur R3 : "
                              "aucune variante n'est faite.");
    case Problem::FolderUnwritable:
        return QStringLiteral("Impossible d'écrire dans le dossier « %1 » : %2.")
            .arg(name, frenchCause(f.error));
    case Problem::DiskFull:
        // An exhausted quota (EDQUOT) ends here too, by way of spoolFailure(). When the cue file
        // is what fills the disk, CueCarry::prepare() sets the path to the WAV file, so the
        // sentence names the variant.
        return QStringLiteral("« %1 » n'a pas été fait : le disque est plein.").arg(name);
    case Problem::WriteFailed:
        return QStringLiteral("« %1 » n'a pas pu être écrit : %2.").arg(name, frenchCause(f.error));
    case Problem::TargetExists:
        return QStringLiteral("« %1 » existe déjà : il n'est jamais remplacé.").arg(name);
    case Problem::RenameFailed:
        return QStringLiteral("« %1 » n'a pas pu prendre son nom : %2.")
            .arg(name, frenchCause(f.error));
    case Problem::CueTargetExists:
        return QStringLiteral("« %1 » existe déjà : il n'est jamais remplacé, et la variante "
                              "n'a pas été faite.")
            .arg(name);
    case Problem::CueUnreadable:
        // Goes to the toolkit directly, since the local helper is bound to Access::Any and this
        // failure comes from reading.
        return QStringLiteral("Impossible de lire les textes « %1 » : %2. La variante n'a pas "
                              "été faite.")
            .arg(name, Toolkit::frenchCause(f.error, Toolkit::Access::Read));
    case Problem::CueNotRegular:
        return QStringLiteral("Les textes « %1 » ne sont pas un fichier ordinaire : la variante "
                              "n'a pas été faite.")
            .arg(name);
    case Problem::ImportHidden:
        // The path is the source's, as that is the name to change. For ".flac", importTarget()
        // finds the last dot at index 0, keeps the whole name and gives ".flac.wav".
        return QStringLiteral("« %1 » ferait une musique cachée, au nom commençant par un "
                              "point : renommez-le avant de l'importer.")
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
        // These four give the bare system cause, so the same errno reads the same whether opening,
        // writing or renaming failed.
        return englishCause(f.error);
    case Problem::SourceNotRegular:
        return "not a regular file";
    case Problem::SourceNotAudio:
        // The parentheses appear only when there is a detail to put in them; frenchMessage()
        // leaves the detail out.
        return f.detail.isEmpty() ? QByteArray("not an audio file")
                                  : "not an audio file (" + f.detail + ")";
    case Problem::SourceEmpty:
        return "holds no sound";
    case Problem::SourceTooShort:
        return "shorter than a fifth of a second: too short for a variant";
    case Problem::RateOutOfRange:
        return "sample rate not from " + QByteArray::number(MinRate) + " to "
            + QByteArray::number(MaxRate) + " Hz; no variant is made of it";
    case Problem::TooManyChannels:
        return "more than " + QByteArray::number(MaxChannels) + " channels";
    case Problem::SourceReadFailed:
        return "could not be read through again";
    case Problem::EngineNotR3:
        return "the installed Rubber Band library did not give its R3 engine";
    case Problem::DiskFull:
        // ENOSPC is passed whatever f.error holds, so a quota failure also reads as a full disk.
        return englishCause(ENOSPC) + "; nothing of it was kept";
    case Problem::TargetExists:
        return "File exists; not replaced";
    case Problem::CueTargetExists:
        return "File exists; not replaced, and the variant was not made";
    case Problem::CueUnreadable:
        return "cue file unreadable (" + englishCause(f.error) + "); the variant was not made";
    case Problem::CueNotRegular:
        return "cue file not a regular file; the variant was not made";
    case Problem::ImportHidden:
        return "its music's name would begin with a dot, which makes a hidden file; rename it "
               "first";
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
