// SPDX-License-Identifier: GPL-3.0-or-later
#include "savefile.h"

#include "atomicfile.h"
#include "systemerror.h"
#include "temporaries.h"
#include "text.h"

#include <optional>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Toolkit {

namespace {

std::function<void(SaveStep)> stepHook;

// Marks the backups this writer makes, so that it replaces only its own.
const char BackupMark[] = "user.velmaro.backup";

void step(SaveStep s)
{
    if (stepHook)
        stepHook(s);
}

QString failure(const QByteArray &path, int error)
{
    return QStringLiteral("Impossible d'enregistrer « %1 » : %2.")
        .arg(Toolkit::decodeText(path), Toolkit::frenchCause(error, Toolkit::Access::Write));
}

// The hidden name of a temporary file for path begins with the file's own name (cut, so that
// the whole stays within a file name's length), then comes a random word; the sweep of
// toolkit/temporaries.h knows it as the program's by its prefix and suffix.
constexpr qsizetype NameInTemporary = 200;

QByteArray hiddenPrefix(const QByteArray &path)
{
    return Toolkit::TemporaryPrefix + path.mid(path.lastIndexOf('/') + 1).left(NameInTemporary)
        + '.';
}

// Writes bytes in two halves (a test may stop between them), then flushes.
bool fill(Toolkit::AtomicFile &file, const QByteArray &bytes)
{
    const qsizetype half = bytes.size() / 2;
    if (!file.write(bytes.constData(), half))
        return false;
    step(SaveStep::HalfWritten);
    if (!file.write(bytes.constData() + half, bytes.size() - half))
        return false;
    step(SaveStep::Written);
    return file.flush();
}

// The file's bytes as they stand, read to its end; nothing after a read error.
std::optional<QByteArray> wholeFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0 ? std::optional(bytes) : std::nullopt;
        }
        bytes.append(buffer, n);
    }
}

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
    const bool replacing = ::lstat(backup.constData(), &st) == 0;
    if (replacing && (!S_ISREG(st.st_mode) || !isOurBackup(backup)))
        return QStringLiteral("Impossible d'enregistrer « %1 » : « %2 » existe déjà et n'est "
                              "pas une copie faite par ce programme. Renommez-le ou "
                              "supprimez-le, puis enregistrez de nouveau.")
            .arg(Toolkit::decodeText(path), Toolkit::decodeText(backup));

    Toolkit::AtomicFile second(backup);
    if (!second.createLink(path, hiddenPrefix(path), Toolkit::TemporarySuffix)) {
        const std::optional<QByteArray> old = wholeFile(path);
        if (!old)
            return failure(backup, EIO);
        if (!second.create(hiddenPrefix(path), Toolkit::TemporarySuffix) || !fill(second, *old))
            return failure(backup, errno);
    }
    ::lsetxattr(second.temporary().constData(), BackupMark, "1", 1, 0);
    if (!(replacing ? second.placeOver() : second.placeNew()))
        return failure(backup, errno);
    return QString();
}

} // namespace

QString saveWithBackup(const QByteArray &given, const QByteArray &bytes)
{
    if (given.isEmpty() || given.contains('\0'))
        return failure(given, ENOENT);
    // A file that is a link is written where it leads, and stays a link.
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

    // What saves killed before left behind goes first.
    Toolkit::removeStaleTemporaries(Toolkit::folderOf(path));
    Toolkit::AtomicFile temporary(path);
    if (!temporary.create(hiddenPrefix(path), Toolkit::TemporarySuffix,
                          exists ? st.st_mode & 07777 : 0666))
        return failure(given, errno);
    if (exists)
        ::fchmod(temporary.fd(), st.st_mode & 07777);
    step(SaveStep::TemporaryCreated);
    if (!fill(temporary, bytes))
        return failure(given, errno);
    step(SaveStep::Flushed);

    if (exists) {
        const QString refused = keepBackup(path);
        if (!refused.isEmpty())
            return refused;
        step(SaveStep::BackupKept);
    }
    errno = 0;
    if (!(exists ? temporary.placeOver() : temporary.placeNew()))
        return failure(given, errno == 0 ? EEXIST : errno);
    step(SaveStep::Replaced);
    return QString();
}

void setSaveStepHookForTests(std::function<void(SaveStep)> hook)
{
    stepHook = std::move(hook);
}

} // namespace Toolkit
