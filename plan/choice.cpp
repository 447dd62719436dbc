// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/choice.h"

#include "plan/location.h"

#include <audio/wavlength.h>
#include <library/naming.h>
#include <toolkit/systemerror.h>
#include <toolkit/text.h>

#include <QByteArrayList>

#include <cerrno>
#include <sys/stat.h>

namespace Plan {

// Tells how the window names a plan's file, whether it can choose it, and why it cannot play.
// pathFromHere compares whole parts, so from /home/a the file /home/a/b.wav becomes b.wav while
// /home/ab/c.wav stays absolute. whyUnplayable asks whyNoFile, then choiceFor, then opens the file
// as a WAV; the first reason found is returned, and an empty one means that it plays.
QByteArray pathFromHere(const QByteArray &path, const QByteArray &workingFolder)
{
    if (isUrl(path))
        return path;
    const QByteArrayList parts = cleanParts(path);
    if (path.startsWith('/')) {
        const QByteArrayList here = cleanParts(workingFolder);
        if (parts.size() > here.size() && parts.mid(0, here.size()) == here)
            return parts.mid(here.size()).join('/');
        return '/' + parts.join('/');
    }
    return parts.join('/');
}

std::optional<Choice> choiceFor(const QByteArray &path)
{
    if (isUrl(path))
        return std::nullopt;
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = path.left(slash + 1);
    const QByteArray name = path.mid(slash + 1);
    Choice choice{folder, Library::musicName(name), Library::variantText(name)};
    // The name is taken apart and built again: a path that does not come back byte for byte would
    // make the window open another file, so it is no choice.
    if (name.isEmpty() || Library::wavFileName(folder, choice.music, choice.variant) != path)
        return std::nullopt;
    return choice;
}

QString whyNoFile(const QByteArray &path)
{
    if (path.isEmpty())
        return QStringLiteral("aucun fichier n'est nommé");
    if (isUrl(path))
        return QStringLiteral("c'est une adresse de réseau, pas un fichier");
    struct stat info;
    // stat follows links: a link to a folder counts as a folder, and a broken link as a file not
    // found.
    if (::stat(path.constData(), &info) != 0)
        return errno == ENOENT ? QStringLiteral("fichier introuvable")
                               : Toolkit::frenchCause(errno, Toolkit::Access::Read);
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("c'est un dossier");
    if (!path.endsWith(".wav"))
        return QStringLiteral("son nom ne finit pas par « .wav »");
    return QString();
}

QString whyUnplayable(const QByteArray &path, int *lengthMs)
{
    if (QString why = whyNoFile(path); !why.isEmpty())
        return why;
    if (!choiceFor(path))
        return QStringLiteral("la fenêtre ne peut pas choisir ce fichier : son nom ne suit pas "
                              "celui d'une musique et de sa variante");
    QString cause;
    const int length = Audio::lengthOfWav(path, &cause);
    // A negative length is the failure; lengthMs then keeps what the caller had in it.
    if (length < 0) {
        // The player's sentence, as a clause after a colon.
        if (cause.endsWith(QLatin1Char('.')))
            cause.chop(1);
        if (!cause.isEmpty())
            cause[0] = cause[0].toLower();
        return cause;
    }
    if (lengthMs)
        *lengthMs = length;
    return QString();
}

QString fallbackLabel(const QByteArray &path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole path.
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    if (name.isEmpty())
        return Toolkit::decodeText(path);
    // Only a WAV file's name holds a music's name (and ".wav" to drop).
    if (name.endsWith(".wav")) {
        const QByteArray music = Library::musicName(name);
        if (!music.isEmpty())
            return Toolkit::decodeText(music);
    }
    return Toolkit::decodeText(name);
}

} // namespace Plan
