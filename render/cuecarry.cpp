// SPDX-License-Identifier: GPL-3.0-or-later
#include "cuecarry.h"

#include "newfile.h"
#include "tempo.h"

#include "cues/cuefile.h"
#include "cues/cuelist.h"

#include <QList>

#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Render {

namespace {

// The time the cue reader appends after the last entry; a time from it on is never reached.
constexpr qint64 NeverTenths = 16777215;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The digits of the entry text[begin, end): after a run of blanks then a run of tabs. Returns
// the run's start and sets length (0 when the entry has no time).
qsizetype timeDigits(const QByteArray &text, qsizetype begin, qsizetype end, qsizetype &length)
{
    qsizetype p = begin;
    while (p < end && text.at(p) == ' ')
        ++p;
    while (p < end && text.at(p) == '\t')
        ++p;
    qsizetype q = p;
    while (q < end && isDigit(text.at(q)))
        ++q;
    length = q - p;
    return p;
}

QByteArray scaledTime(const QByteArray &digits, int percent)
{
    // Nine digits keep the arithmetic far from overflow; longer times are beyond any music.
    if (digits.size() > 9)
        return digits;
    const qint64 tenths = digits.toLongLong();
    if (tenths >= NeverTenths)
        return digits;
    const qint64 scaled = (tenths * 100 + percent / 2) / percent;
    QByteArray out = QByteArray::number(scaled);
    if (digits.startsWith('0') && out.size() < digits.size())
        out.prepend(QByteArray(digits.size() - out.size(), '0'));
    return out;
}

// Reads a regular file whole, as bytes. A missing file gives no text and no failure.
Failure readRaw(const QByteArray &path, std::optional<QByteArray> &text)
{
    text.reset();
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Failure() : Failure::of(Problem::CueUnreadable, path, errno);
    struct stat st;
    Failure f;
    if (::fstat(fd, &st) != 0)
        f = Failure::of(Problem::CueUnreadable, path, errno);
    else if (!S_ISREG(st.st_mode))
        f = Failure::of(Problem::CueNotRegular, path);
    else if (st.st_size > MaxCueFileBytes)
        f = Failure::of(Problem::CueUnreadable, path, EFBIG);
    if (!f.ok()) {
        ::close(fd);
        return f;
    }
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(qMin(MaxCueFileBytes, qMax<qsizetype>(2 * used, 4096)));
        if (used == bytes.size()) {
            f = Failure::of(Problem::CueUnreadable, path, EFBIG);
            break;
        }
        const ssize_t n = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            f = Failure::of(Problem::CueUnreadable, path, errno);
            break;
        }
        if (n == 0)
            break;
        used += n;
    }
    ::close(fd);
    if (f.ok()) {
        bytes.resize(used);
        text = bytes;
    }
    return f;
}

} // namespace

QByteArray scaledCueText(const QByteArray &text, int percent)
{
    struct Span
    {
        qsizetype at, length;
    };
    QList<Span> times;
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lf = text.indexOf('\n', lineStart);
        const bool hasLf = lf >= 0;
        if (!hasLf)
            lf = text.size();
        // The reader drops a carriage return that stands before a line feed: the entries are
        // cut from what is left, and the line feed counts as one character of the line.
        qsizetype contentEnd = lf;
        if (hasLf && contentEnd > lineStart && text.at(contentEnd - 1) == '\r')
            --contentEnd;
        const qsizetype logical = contentEnd - lineStart + (hasLf ? 1 : 0);
        for (qsizetype start = 0; start < logical; start += CueList::ReadLength) {
            const qsizetype begin = lineStart + start;
            const qsizetype end = qMin(contentEnd, begin + CueList::ReadLength);
            qsizetype length = 0;
            const qsizetype at = timeDigits(text, begin, end, length);
            if (length > 0)
                times.append({at, length});
        }
        lineStart = hasLf ? lf + 1 : text.size();
    }
    QByteArray out;
    out.reserve(text.size() + times.size() * 2);
    qsizetype copied = 0;
    for (const Span &span : times) {
        out.append(text.constData() + copied, span.at - copied);
        out.append(scaledTime(text.mid(span.at, span.length), percent));
        copied = span.at + span.length;
    }
    out.append(text.constData() + copied, text.size() - copied);
    return out;
}

Failure CueCarry::prepare(const QByteArray &sourceWav, const QByteArray &targetWav, int percent)
{
    std::optional<QByteArray> text;
    if (Failure f = readRaw(cueFileOf(sourceWav), text); !f.ok() || !text)
        return f;
    m_file = std::make_unique<NewFile>(cueFileOf(targetWav));
    const QByteArray scaled = scaledCueText(*text, percent);
    Failure f = m_file->open();
    if (f.ok())
        f = m_file->write(scaled.constData(), scaled.size());
    if (f.ok())
        f = m_file->flush();
    if (!f.ok()) {
        m_file.reset();
        if (f.problem == Problem::DiskFull)
            f.path = targetWav;
    }
    return f;
}

Failure CueCarry::place()
{
    if (!m_file)
        return {};
    Failure f = m_file->place();
    if (f.ok())
        m_placed = m_file->target();
    else if (f.problem == Problem::TargetExists)
        f.problem = Problem::CueTargetExists;
    m_file.reset();
    return f;
}

void CueCarry::undo()
{
    if (!m_placed.isEmpty())
        ::unlink(m_placed.constData());
    m_placed.clear();
}

} // namespace Render
