// SPDX-License-Identifier: GPL-3.0-or-later
#include "savefile.h"

#include <cues/cuefile.h>
#include <toolkit/rename.h>
#include <toolkit/text.h>

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace CueWriter {

namespace {

// Saves bytes to a path so that the old file stays whole until the new one is complete. The new
// contents go to a hidden temporary file in the same folder and are flushed; then the old file is
// kept as the backup, and a rename puts the new one in place. Temporary deletes its file on every
// early return unless keep() was called. Failures come back as French text, an empty string
// meaning success, and the hook is told of each stage as it is reached.
std::function<void(SaveStep)> stepHook;

// Marks the backups this writer makes, so that it replaces only its own.
const char BackupMark[] = "user.velmaro.backup";

void step(SaveStep s)
{
    if (stepHook)
        stepHook(s);
}

QString cause(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("le disque est plein.");
    case EDQUOT:
        return QStringLiteral("la place réservée sur le disque est épuisée.");
    case EACCES:
    case EPERM:
        return QStringLiteral("vous n'avez pas le droit d'écrire dans ce dossier.");
    case EROFS:
        return QStringLiteral("le disque est en lecture seule.");
    case EIO:
        return QStringLiteral("le disque n'a pas pu être écrit.");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("le dossier n'existe plus.");
    case EEXIST:
        return QStringLiteral("un fichier de ce nom vient d'apparaître.");
    case ENAMETOOLONG:
        return QStringLiteral("son nom est trop long.");
    }
    return QStringLiteral("Code d'erreur inconnu (%1).").arg(error);
}

// Both arguments are filled in by one arg() call, so a file name that itself contains "%2" is
// shown as it is.
QString failure(const QByteArray &path, int error)
{
    return QStringLiteral("Impossible d'enregistrer « %1 » : %2")
        .arg(Toolkit::decodeText(path), cause(error));
}

// The slash stays on: "/a/b.cue" gives "/a/", and a bare "b.cue" gives an empty string, so the
// result can be put straight before a name.
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.left(slash + 1);
}

// For "/a/b.cue" this gives "/a/.b.cue." and a random number in base 36. Staying in the target's
// folder matters, since neither rename() nor link() can cross file systems.
QByteArray hiddenName(const QByteArray &path)
{
    const QByteArray folder = folderOf(path);
    return folder + '.' + path.mid(folder.size()) + '.'
        + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        // One call may take only part of the data, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// A file of this folder that goes away unless it was put in place.
class Temporary
{
public:
    ~Temporary()
    {
        if (fd >= 0)
            ::close(fd);
        if (!name.isEmpty())
            ::unlink(name.constData());
    }
    bool create(const QByteArray &path, mode_t mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = hiddenName(path);
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            // O_EXCL makes open() refuse a name already in use. Only that error is worth another
            // random name; any other ends the loop at once.
            if (fd >= 0 || errno != EEXIST)
                break;
        }
        // The name must be cleared on failure, or the destructor would unlink a file that this
        // object did not create.
        if (fd < 0)
            name.clear();
        return fd >= 0;
    }
    // Writes bytes in two halves (a test may stop between them), flushes and closes.
    bool fill(const QByteArray &bytes)
    {
        const qsizetype half = bytes.size() / 2;
        if (!writeAll(fd, bytes.constData(), half))
            return false;
        step(SaveStep::HalfWritten);
        if (!writeAll(fd, bytes.constData() + half, bytes.size() - half))
            return false;
        step(SaveStep::Written);
        // Flushed before the caller renames it, since otherwise a crash could leave the new name
        // on contents that never reached the disk.
        if (::fsync(fd) != 0)
            return false;
        // The descriptor is given up before the result is known, so that the destructor cannot
        // close it a second time. An error from close() still counts as a failed write.
        const int closed = ::close(std::exchange(fd, -1));
        return closed == 0;
    }
    void keep() { name.clear(); }

    QByteArray name;
    int fd = -1;
};

// The presence of the mark is enough; its value is not looked at. A file without it, where the
// file system has such attributes, is taken for the user's own.
bool isOurBackup(const QByteArray &backup)
{
    char value[8];
    if (::lgetxattr(backup.constData(), BackupMark, value, sizeof value) >= 0)
        return true;
    // A file system without extended attributes cannot tell: a backup there counts as ours,
    // or the second save would be refused for ever.
    return errno == ENOTSUP;
}

// Makes the file at path the backup as well: a second name for it where the file system has
// hard links, a flushed copy elsewhere.
QString keepBackup(const QByteArray &path)
{
    const QByteArray backup = backupPath(path);
    struct stat st;
    // lstat() does not follow links, so a symbolic link under the backup's name fails the regular
    // file test and is refused rather than replaced.
    const bool replacing = ::lstat(backup.constData(), &st) == 0;
    if (replacing && (!S_ISREG(st.st_mode) || !isOurBackup(backup)))
        return QStringLiteral("Impossible d'enregistrer « %1 » : « %2 » existe déjà et n'est "
                              "pas une copie faite par ce programme. Renommez-le ou "
                              "supprimez-le, puis enregistrez de nouveau.")
            .arg(Toolkit::decodeText(path), Toolkit::decodeText(backup));

    Temporary second;
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
        second.name = hiddenName(path);
        linked = ::link(path.constData(), second.name.constData()) == 0;
        if (!linked && errno != EEXIST)
            break;
    }
    if (!linked) {
        // The last name tried belongs to nobody here, or to another file, and must not be unlinked
        // on return.
        second.name.clear();
        const std::optional<CueFileBytes> old = readCueFileBytes(path);
        // A copy missing its end would be no backup, so an incomplete read stops the save.
        if (!old || !old->complete)
            return failure(backup, EIO);
        if (!second.create(path, 0666) || !second.fill(old->bytes))
            return failure(backup, errno);
    }
    ::lsetxattr(second.name.constData(), BackupMark, "1", 1, 0);
    // Only a backup recognised as ours may be overwritten; when none was there, the name must
    // still be free at the moment of the move.
    const bool moved = replacing ? ::rename(second.name.constData(), backup.constData()) == 0
                                 : Toolkit::renameNoReplace(second.name, backup);
    if (!moved)
        return failure(backup, errno);
    second.keep();
    return QString();
}

void flushFolder(const QByteArray &path)
{
    const QByteArray folder = folderOf(path);
    const int fd =
        ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString saveWithBackup(const QByteArray &given, const QByteArray &bytes)
{
    // The system calls stop at the first zero byte, so such a path would name a different file.
    if (given.isEmpty() || given.contains('\0'))
        return failure(given, ENOENT);
    // A cue file that is a link is written where it leads, and stays a link.
    QByteArray path = given;
    struct stat st;
    if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char *real = ::realpath(path.constData(), nullptr);
        if (!real)
            return failure(given, errno);
        path = real;
        std::free(real);
    }
    const bool exists = ::stat(path.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return QStringLiteral("Impossible d'enregistrer « %1 » : ce n'est pas un fichier "
                              "ordinaire.")
            .arg(Toolkit::decodeText(given));

    Temporary temporary;
    // The file's own mode is carried over, while a new file gets 0666 less the umask.
    if (!temporary.create(path, exists ? st.st_mode & 07777 : 0666))
        return failure(given, errno);
    // open() took the umask off the mode; this restores the bits it removed.
    if (exists)
        ::fchmod(temporary.fd, st.st_mode & 07777);
    step(SaveStep::TemporaryCreated);
    if (!temporary.fill(bytes))
        return failure(given, errno);
    step(SaveStep::Flushed);

    // Reached only once the new contents are on the disk, so a full disk is found out before the
    // previous backup is replaced.
    if (exists) {
        const QString refused = keepBackup(path);
        if (!refused.isEmpty())
            return refused;
        step(SaveStep::BackupKept);
    }
    // Over an existing file the rename swaps old for new in one step. A path that was free must
    // still be free, or a file made meanwhile would be lost.
    const bool placed = exists ? ::rename(temporary.name.constData(), path.constData()) == 0
                               : Toolkit::renameNoReplace(temporary.name, path);
    if (!placed)
        return failure(given, errno == 0 ? EEXIST : errno);
    temporary.keep();
    step(SaveStep::Replaced);
    flushFolder(path);
    return QString();
}

// An empty function removes the hook, as step() tests it before each call.
void setSaveStepHookForTests(std::function<void(SaveStep)> hook)
{
    stepHook = std::move(hook);
}

} // namespace CueWriter
