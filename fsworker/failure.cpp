// SPDX-License-Identifier: GPL-3.0-or-later
#include "failure.h"

#include "toolkit/systemerror.h"
#include "toolkit/text.h"

#include <cerrno>

namespace FsWorker {

namespace {

// Decides which read errors the user hears of and words them in French. isTold() is the filter and
// failureText() the wording; the two are independent, so the text also covers errors the filter
// leaves out. The folder appears by its last name alone: "/mnt/cues/" is shown as "cues".
QString shownName(const QByteArray &folder)
{
    QByteArray name = folder;
    while (name.endsWith('/'))
        name.chop(1);
    name = name.mid(name.lastIndexOf('/') + 1);
    return Toolkit::decodeText(name.isEmpty() ? QByteArray(".") : name);
}

} // namespace

// Lost connections, unreachable hosts, timeouts and I/O errors are told. Others, such as ENOENT or
// EACCES, give false, and Asker::finish() then emits no failed().
bool isTold(int error)
{
    switch (error) {
    case ETIMEDOUT:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOTCONN:
    case EPIPE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ESTALE:
    case EIO:
        return true;
    default:
        return false;
    }
}

QString failureText(const QByteArray &folder, int error)
{
    const QString name = shownName(folder);
    switch (error) {
    case ETIMEDOUT:
        return QStringLiteral("Le dossier partagé « %1 » ne répond pas (délai dépassé).").arg(name);
    case ECONNRESET:
    case ECONNABORTED:
    case ENOTCONN:
    case EPIPE:
        return QStringLiteral("La connexion au dossier partagé « %1 » a été perdue.").arg(name);
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
        return QStringLiteral("L'ordinateur qui partage le dossier « %1 » est éteint ou "
                              "injoignable.")
            .arg(name);
    case ESTALE:
        return QStringLiteral("Le dossier partagé « %1 » a changé sur le serveur : ouvrez-le à "
                              "nouveau.")
            .arg(name);
    // EIO is told but has no wording of its own, so it ends up here.
    default:
        // The system's own words for the rest, after the folder's name.
        return QStringLiteral("Le dossier « %1 » n'a pas pu être lu : %2.")
            .arg(name, Toolkit::frenchCause(error, Toolkit::Access::Read));
    }
}

} // namespace FsWorker
