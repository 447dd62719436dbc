// SPDX-License-Identifier: GPL-3.0-or-later
#include "systemerror.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace Toolkit {

namespace {

// One row per cause: the words for any access, and sharper ones where the access is known (a
// null entry takes the words for any access).
struct Cause
{
    int errors[4];
    const char *any;
    const char *read;
    const char *write;
};

const Cause causes[] = {
    {{ENOENT, 0}, "il n'existe pas", "ce fichier n'existe pas", "le dossier n'existe plus"},
    {{ENOTDIR, 0},
     "le dossier n'existe pas",
     "ce fichier n'existe pas",
     "le dossier n'existe plus"},
    {{EACCES, EPERM},
     "vous n'en avez pas le droit",
     "vous n'avez pas le droit de lire ce fichier",
     "vous n'avez pas le droit d'écrire dans ce dossier"},
    {{EROFS, 0}, "le disque est en lecture seule", nullptr, nullptr},
    {{ENOSPC, 0}, "le disque est plein", nullptr, nullptr},
    {{EDQUOT, 0}, "le disque est plein", nullptr, "la place réservée sur le disque est épuisée"},
    {{EIO, 0},
     "le disque n'a pas pu être lu ou écrit",
     "le disque n'a pas pu être lu",
     "le disque n'a pas pu être écrit"},
    {{ENAMETOOLONG, 0}, "son nom est trop long", nullptr, nullptr},
    {{EISDIR, 0}, "c'est un dossier", nullptr, nullptr},
    {{ELOOP, 0}, "ce lien symbolique renvoie sans fin à lui-même", nullptr, nullptr},
    {{EMFILE, ENFILE}, "trop de fichiers sont déjà ouverts", nullptr, nullptr},
    {{ENOMEM, 0}, "la mémoire manque", "la mémoire manque pour l'ouvrir", nullptr},
    {{ENXIO, ENODEV}, nullptr, "ce n'est pas un fichier ordinaire", nullptr},
    {{EEXIST, 0}, nullptr, nullptr, "un fichier de ce nom vient d'apparaître"},
    // A folder shared over the network (SMB, NFS) that stalls or goes away.
    {{ETIMEDOUT, 0}, "le dossier partagé ne répond pas (délai dépassé)", nullptr, nullptr},
    {{ECONNRESET, ECONNABORTED, ENOTCONN, EPIPE},
     "la connexion au dossier partagé a été perdue",
     nullptr,
     nullptr},
    {{EHOSTDOWN, EHOSTUNREACH, ENETDOWN, ENETUNREACH},
     "l'ordinateur qui partage le dossier est éteint ou injoignable",
     nullptr,
     nullptr},
    {{ESTALE, 0},
     "le dossier partagé a changé sur le serveur : ouvrez-le à nouveau",
     nullptr,
     nullptr},
};

const char *wordsFor(const Cause &cause, Access access)
{
    switch (access) {
    case Access::Read:
        return cause.read ? cause.read : cause.any;
    case Access::Write:
        return cause.write ? cause.write : cause.any;
    case Access::Any:
        break;
    }
    return cause.any;
}

// The table's words for error, or nothing where it has none for that access.
const char *knownWords(int error, Access access)
{
    for (const Cause &cause : causes) {
        if (error == 0
            || std::find(std::begin(cause.errors), std::end(cause.errors), error)
                == std::end(cause.errors))
            continue;
        return wordsFor(cause, access);
    }
    return nullptr;
}

} // namespace

QString frenchCause(int error, Access access)
{
    if (const char *words = knownWords(error, access))
        return QString::fromUtf8(words);
    return QStringLiteral("Code d'erreur inconnu (%1)").arg(error);
}

QString frenchCauseSentence(int error, Access access)
{
    const char *words = knownWords(error, access);
    // The player's own words where the system gives no cause it knows.
    if (!words)
        return QStringLiteral("Code d'erreur inconnu");
    QString sentence = QString::fromUtf8(words);
    sentence[0] = sentence[0].toUpper();
    return sentence + u'.';
}

} // namespace Toolkit
