// SPDX-License-Identifier: GPL-3.0-or-later
#include "beatfile.h"

#include "beattext.h"
#include "smallfile.h"

#include <toolkit/atomicfile.h>
#include <toolkit/besidefile.h>
#include <toolkit/systemerror.h>
#include <toolkit/temporaries.h>

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Beats {

namespace {

// Finds, judges and writes the beat file beside a music. lookUpBeats() reads it once, then decides
// in a fixed order: missing, unreadable, older than the music, refused by the parser, and last
// usable. writeBeats() checks that the file there may be replaced, writes a dated temporary, then
// gives it the final name. Both rest on the mark in the text to tell the program's own files from
// others, and on modification times to tell whether the beats still belong to the music.
QString shownName(const QByteArray &path)
{
    return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
}

QString notReplaced(const QByteArray &path, const char *why)
{
    return QStringLiteral("« %1 » n'est pas remplacé : %2.")
        .arg(shownName(path), QString::fromUtf8(why));
}

QString failure(const QByteArray &path, int error)
{
    return QStringLiteral("Impossible d'enregistrer « %1 » : %2.")
        .arg(shownName(path), Toolkit::frenchCause(error, Toolkit::Access::Write));
}

bool earlier(const timespec &a, const timespec &b)
{
    // Strictly earlier: two equal dates give false, so a beat file dated exactly as its music is
    // still current.
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The hidden name of the file being written begins with the beat file's own name, cut to stay
// within a file name's length.
QByteArray hiddenPrefix(const QByteArray &path)
{
    // The cut counts bytes: a name of 250 gives its first 200, which leaves room under the usual
    // limit of 255 for the prefix, the dot and the suffix.
    return Toolkit::TemporaryPrefix + path.mid(path.lastIndexOf('/') + 1).left(200) + '.';
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

QByteArray beatFileOf(const QByteArray &wav)
{
    return Toolkit::besideFile(wav, ".beats");
}

QString ignoredNotice(const QByteArray &beatFile, const QString &reason)
{
    return QStringLiteral("« %1 » ignoré : %2.").arg(shownName(beatFile), reason);
}

BeatLookup lookUpBeats(const QByteArray &wav)
{
    BeatLookup out;
    const QByteArray path = beatFileOf(wav);
    const SmallFile file = readSmallFile(path, MaxBeatFileBytes);
    if (file.error == ENOENT)
        return out;
    // From here a file exists, so the permissive defaults are withdrawn first; each early return
    // below then refuses unless a later step has said otherwise.
    out.mayWrite = false;
    out.status = BeatLookup::Refused;
    if (file.error != 0) {
        out.notice = ignoredNotice(path, Toolkit::frenchCause(file.error, Toolkit::Access::Read));
        return out;
    }
    const ParsedBeats parsed = parseBeatText(file.bytes);
    out.ours = parsed.ours;
    out.mayWrite = parsed.ours;
    struct stat music;
    // Age is judged before the parser's verdict, so an old file that is also unreadable is
    // reported as old. If the music cannot be examined, the age test is skipped.
    if (::stat(wav.constData(), &music) == 0 && earlier(file.modified, music.st_mtim)) {
        out.status = parsed.ours ? BeatLookup::Stale : BeatLookup::StaleNotOurs;
        if (!parsed.ours)
            out.notice = ignoredNotice(path, QStringLiteral("plus ancien que la musique"));
        return out;
    }
    if (!parsed.grid) {
        out.notice = ignoredNotice(path, parsed.reason);
        return out;
    }
    out.status = BeatLookup::Current;
    out.grid = *parsed.grid;
    out.analyse = false;
    return out;
}

QString writeBeats(const QByteArray &wav, const Grid &grid)
{
    const QByteArray path = beatFileOf(wav);
    struct stat before;
    // lstat() looks at a link itself, not at its target, so the regular-file test below turns
    // links away.
    const bool existed = ::lstat(path.constData(), &before) == 0;
    if (!existed && errno != ENOENT)
        return failure(path, errno);
    if (existed) {
        if (!S_ISREG(before.st_mode))
            return notReplaced(path, "ce n'est pas un fichier ordinaire");
        const SmallFile old = readSmallFile(path, MaxBeatFileBytes);
        if (old.error != 0 || !isOurText(old.bytes))
            return notReplaced(path, "il n'a pas été fait par ce programme");
    }

    Toolkit::removeStaleTemporaries(Toolkit::folderOf(path));
    Toolkit::AtomicFile file(path);
    if (!file.create(hiddenPrefix(path), Toolkit::TemporarySuffix,
                     existed ? before.st_mode & 07777 : 0666))
        return failure(path, errno);
    // fchmod() is not subject to the umask, so the replaced file's permissions are kept exactly.
    if (existed)
        ::fchmod(file.fd(), before.st_mode & 07777);
    if (!file.write(beatText(grid)))
        return failure(path, errno);
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct stat music;
    // A music dated tomorrow gives the beat file that same date; with today's it would be stale at
    // the next lookup. The date is set after the write, which would otherwise move it again.
    if (::stat(wav.constData(), &music) == 0 && earlier(now, music.st_mtim))
        now = music.st_mtim;
    const timespec times[2] = {{0, UTIME_NOW}, now};
    ::futimens(file.fd(), times);
    if (!file.flush())
        return failure(path, errno);

    if (existed) {
        // The file read as ours must still be the one there: what replaced it meanwhile stays.
        struct stat again;
        if (::lstat(path.constData(), &again) == 0 && !sameFile(before, again))
            return notReplaced(path, "il a changé pendant l'écriture");
        if (!file.placeOver())
            return failure(path, errno);
        return {};
    }
    // Cleared so that an older error is not reported: a failure that leaves errno at 0 is told as
    // a name already taken.
    errno = 0;
    if (!file.placeNew())
        return failure(path, errno == 0 ? EEXIST : errno);
    return {};
}

} // namespace Beats
