// SPDX-License-Identifier: GPL-3.0-or-later
#include "beatcarry.h"

#include "beatfile.h"
#include "beattext.h"
#include "smallfile.h"

#include <toolkit/systemerror.h>
#include <toolkit/temporaries.h>

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Beats {

namespace {

// Carries a source's beats over to a variant in steps that share m_file and m_placed. prepare()
// writes the rescaled beats to a flushed temporary and keeps it in m_file; place() takes it from
// there, gives it its final name and records the path in m_placed, which undo() unlinks. Errors
// come back as French sentences; an empty text means success or nothing to do.
QString failure(const QByteArray &path, int error)
{
    return QStringLiteral("Impossible d'enregistrer « %1 » : %2.")
        .arg(QFile::decodeName(path.mid(path.lastIndexOf('/') + 1)),
             Toolkit::frenchCause(error, Toolkit::Access::Write));
}

} // namespace

QString BeatCarry::prepare(const QByteArray &sourceWav, const QByteArray &targetWav, int percent)
{
    m_file.reset();
    const BeatLookup source = lookUpBeats(sourceWav);
    // A percent of zero or less stops here, before scaled() divides by it.
    if (source.status != BeatLookup::Current || percent <= 0)
        return {};
    const QByteArray path = beatFileOf(targetWav);
    auto file = std::make_unique<Toolkit::AtomicFile>(path);
    Toolkit::removeStaleTemporaries(file->folder());
    if (!file->create(Toolkit::TemporaryPrefix, Toolkit::TemporarySuffix)
        || !file->write(beatText(source.grid.scaled(percent))) || !file->flush())
        return failure(path, errno);
    // Kept only after create, write and flush have all succeeded, so carries() is not true for a
    // half-written file.
    m_file = std::move(file);
    return {};
}

QString BeatCarry::place()
{
    if (!m_file)
        return {};
    // Taken out of the member first: whatever happens below, carries() is then false and a second
    // place() does nothing.
    const std::unique_ptr<Toolkit::AtomicFile> file = std::move(m_file);
    const QByteArray path = file->target();
    // Dated now: after the WAV file's last byte.
    ::utimensat(AT_FDCWD, file->temporary().constData(), nullptr, 0);
    struct stat st;
    const bool exists = ::lstat(path.constData(), &st) == 0;
    if (exists) {
        const SmallFile old = readSmallFile(path, MaxBeatFileBytes);
        if (!S_ISREG(st.st_mode) || old.error != 0 || !isOurText(old.bytes))
            return QStringLiteral("« %1 » existe déjà et n'a pas été fait par ce programme : il "
                                  "est laissé tel quel.")
                .arg(QFile::decodeName(path.mid(path.lastIndexOf('/') + 1)));
    }
    errno = 0;
    if (!(exists ? file->placeOver() : file->placeNew()))
        return failure(path, errno == 0 ? EEXIST : errno);
    m_placed = path;
    return {};
}

void BeatCarry::undo()
{
    if (!m_placed.isEmpty())
        ::unlink(m_placed.constData());
    m_placed.clear();
}

} // namespace Beats
