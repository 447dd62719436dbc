// SPDX-License-Identifier: GPL-3.0-or-later
#include "savedfile.h"

#include <toolkit/atomicfile.h>
#include <toolkit/temporaries.h>

#include <QByteArrayList>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace Loudness {

namespace {

// formatSaved() writes these keys and parseSaved() looks for them. Renaming one makes the files
// already saved lack a figure, so they are refused and their musics measured again.
constexpr char IntegratedKey[] = "integrated-lufs";
constexpr char TruePeakKey[] = "true-peak-dbtp";
constexpr char WavBytesKey[] = "wav-bytes";
constexpr char NoFigure[] = "-inf";

// The temporary file's name begins with the saved file's own, cut to stay within a file name's
// length; the sweep of toolkit/temporaries.h knows it by its prefix and suffix.
constexpr qsizetype NameInTemporary = 200;

// Fixed notation with two decimals, so that parseFigure() can read it back: -14.237 is written
// "-14.24". Any value that is not finite is written as "-inf".
QByteArray figure(double value)
{
    return std::isfinite(value) ? QByteArray::number(value, 'f', 2) : QByteArray(NoFigure);
}

// A decimal as written above: an optional minus, 1 to 3 digits, an optional point and 1 to 6
// digits; or "-inf". Anything else (exponents, "nan", a comma, blanks) is not one.
std::optional<double> parseFigure(const QByteArray &text, double low, double high)
{
    // Returned before the range check, which minus infinity would fail.
    if (text == NoFigure)
        return -std::numeric_limits<double>::infinity();
    qsizetype i = text.startsWith('-') ? 1 : 0;
    const qsizetype intStart = i;
    while (i < text.size() && std::isdigit(uchar(text[i])))
        ++i;
    const qsizetype intDigits = i - intStart;
    if (intDigits < 1 || intDigits > 3)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != '.')
            return std::nullopt;
        // In "-14.24" the point is at 3 and the size is 6, so 6 - 3 - 1 = 2 digits follow. "14."
        // leaves 0 and is refused.
        const qsizetype fraction = text.size() - i - 1;
        if (fraction < 1 || fraction > 6)
            return std::nullopt;
        for (++i; i < text.size(); ++i) {
            if (!std::isdigit(uchar(text[i])))
                return std::nullopt;
        }
    }
    bool ok = false;
    const double value = text.toDouble(&ok); // the C locale's point, whatever the user's
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<qint64> parseCount(const QByteArray &text)
{
    // Eighteen digits stay below the largest qint64, about 9.2e18, so the conversion cannot
    // overflow. A minus sign is refused by the digit test.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (const char c : text) {
        if (!std::isdigit(uchar(c)))
            return std::nullopt;
    }
    return text.toLongLong();
}

// Up to MaxSavedBytes + 1 bytes of a regular file (one more tells that it is too long); nullopt
// when it is not a regular file or cannot be read. Never waits on a fifo.
std::optional<QByteArray> readSmallFile(const QByteArray &path, struct stat *st)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> text;
    // The type is checked on the open descriptor, so the file examined is the very one that is
    // read, even if the path is replaced meanwhile.
    if (::fstat(fd, st) == 0 && S_ISREG(st->st_mode)) {
        QByteArray bytes(MaxSavedBytes + 1, Qt::Uninitialized);
        qsizetype have = 0;
        while (have < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
            // A read interrupted by a signal is tried again and does not count as a failure.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                // A negative count marks the failure, so that a part already read is not returned
                // as the whole text.
                have = -1;
                break;
            }
            if (n == 0)
                break;
            have += n;
        }
        if (have >= 0) {
            bytes.truncate(have);
            text = bytes;
        }
    }
    ::close(fd);
    return text;
}

bool firstLineIsOurs(const QByteArray &text)
{
    const qsizetype end = text.indexOf('\n');
    QByteArray first = end < 0 ? text : text.left(end);
    // Line ends of the form CR LF are accepted, here and in parseSaved(), so a file passed through
    // another editor is still recognised.
    if (first.endsWith('\r'))
        first.chop(1);
    return first == FormatLine;
}

// Nanoseconds count only when the seconds are equal. Equal times are not older, so a file saved in
// the same instant as the music passes.
bool olderThan(const struct stat &a, const struct stat &b)
{
    if (a.st_mtim.tv_sec != b.st_mtim.tv_sec)
        return a.st_mtim.tv_sec < b.st_mtim.tv_sec;
    return a.st_mtim.tv_nsec < b.st_mtim.tv_nsec;
}

} // namespace

QByteArray savedPath(const QByteArray &wav)
{
    // The extension is matched in any letter case, and another one is kept: "Valse.WAV" gives
    // "Valse" plus the suffix, "Valse.flac" gives "Valse.flac" plus the suffix.
    if (wav.size() >= 4 && wav.right(4).toLower() == ".wav")
        return wav.left(wav.size() - 4) + SavedSuffix;
    return wav + SavedSuffix;
}

QByteArray formatSaved(const Measurement &m, qint64 wavBytes)
{
    return QByteArray(FormatLine) + '\n' + IntegratedKey + '=' + figure(m.integratedLufs) + '\n'
        + TruePeakKey + '=' + figure(m.truePeakDbtp) + '\n' + WavBytesKey + '='
        + QByteArray::number(wavBytes) + '\n';
}

std::optional<Saved> parseSaved(const QByteArray &text)
{
    if (text.size() > MaxSavedBytes || text.contains('\0') || !firstLineIsOurs(text))
        return std::nullopt;
    std::optional<double> integrated, peak;
    std::optional<qint64> bytes;
    const QByteArrayList lines = text.split('\n');
    for (qsizetype n = 1; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        // Refuses both a line without "=" and one whose key is empty.
        if (eq <= 0)
            return std::nullopt;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1);
        // Each known key may come once, and a bad value refuses the whole file. Unknown keys other
        // than "format" are passed over.
        if (key == IntegratedKey) {
            if (integrated)
                return std::nullopt;
            integrated = parseFigure(value, -100, 30);
            if (!integrated)
                return std::nullopt;
        } else if (key == TruePeakKey) {
            if (peak)
                return std::nullopt;
            peak = parseFigure(value, -200, 60);
            if (!peak)
                return std::nullopt;
        } else if (key == WavBytesKey) {
            if (bytes)
                return std::nullopt;
            bytes = parseCount(value);
            if (!bytes)
                return std::nullopt;
        } else if (key == "format") {
            return std::nullopt; // a second format line: not a file of ours after all
        }
    }
    if (!integrated || !peak || !bytes)
        return std::nullopt;
    return Saved{Measurement{*integrated, *peak}, *bytes};
}

std::optional<Measurement> readSaved(const QByteArray &wav)
{
    struct stat savedStat;
    const std::optional<QByteArray> text = readSmallFile(savedPath(wav), &savedStat);
    if (!text)
        return std::nullopt;
    const std::optional<Saved> saved = parseSaved(*text);
    struct stat wavStat;
    if (!saved || ::stat(wav.constData(), &wavStat) != 0)
        return std::nullopt;
    // Both tests are needed: a music replaced by a copy with an old date passes the first, and one
    // edited without changing its length passes the second.
    if (olderThan(savedStat, wavStat) || qint64(wavStat.st_size) != saved->wavBytes)
        return std::nullopt;
    return saved->measurement;
}

Failure save(const QByteArray &wav, const Measurement &measurement, qint64 wavBytes)
{
    const QByteArray path = savedPath(wav);
    struct stat st;
    bool replacing = false;
    // lstat does not follow a symbolic link, so a link under this name is not a regular file and
    // is left alone as not ours.
    if (::lstat(path.constData(), &st) == 0) {
        struct stat readStat;
        const std::optional<QByteArray> text =
            S_ISREG(st.st_mode) ? readSmallFile(path, &readStat) : std::nullopt;
        // The first line alone decides, so a stale or damaged file that still begins with it can
        // be replaced.
        if (!text || !firstLineIsOurs(*text))
            return Failure::of(Problem::SavedNotOurs, path);
        replacing = true;
    } else if (errno != ENOENT) {
        return Failure::of(Problem::SaveFailed, path, errno);
    }

    // What writers killed before left behind goes first.
    Toolkit::removeStaleTemporaries(Toolkit::folderOf(path));
    Toolkit::AtomicFile file(path);
    // Without a "/" lastIndexOf gives -1, and mid(0) keeps the whole name.
    const QByteArray prefix =
        Toolkit::TemporaryPrefix + path.mid(path.lastIndexOf('/') + 1).left(NameInTemporary) + '.';
    // The chain stops at the first step that fails, so no later step runs on an incomplete file.
    if (!file.create(prefix, Toolkit::TemporarySuffix)
        || !file.write(formatSaved(measurement, wavBytes)) || !file.flush())
        return Failure::of(Problem::SaveFailed, path, errno);
    // placeNew() is for a path that was free above; a file that has turned up there since is dealt
    // with below as EEXIST.
    if (replacing ? file.placeOver() : file.placeNew())
        return Failure();
    // Copied at once, because readSmallFile() makes system calls that can overwrite errno.
    const int error = errno;
    // Another measurement of the same music may have put its file there first.
    struct stat readStat;
    const std::optional<QByteArray> now = readSmallFile(path, &readStat);
    if (error == EEXIST && now && firstLineIsOurs(*now))
        return Failure();
    return Failure::of(error == EEXIST ? Problem::SavedNotOurs : Problem::SaveFailed, path, error);
}

} // namespace Loudness
