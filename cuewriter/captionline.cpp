// SPDX-License-Identifier: GPL-3.0-or-later
#include "captionline.h"

#include <cues/cueentry.h>
#include <cues/cuefile.h>
#include <cues/cuelist.h>
#include <toolkit/text.h>

#include <QStringEncoder>

#include <climits>

namespace {

QByteArray lineEndBytes(LineEnd end)
{
    switch (end) {
    case LineEnd::None:
        return QByteArray();
    case LineEnd::Lf:
        return QByteArrayLiteral("\n");
    case LineEnd::CrLf:
        break;
    }
    return QByteArrayLiteral("\r\n");
}

QString notReadBack(int number)
{
    return QStringLiteral("Ligne %1 : elle ne serait pas relue telle qu'elle est affichée ; "
                          "modifiez-la ou supprimez-la.")
        .arg(number);
}

} // namespace

CaptionLines::CaptionLines(CueEncoding fileEncoding, LineEnd lineEnd, bool finalLineEnd)
    : m_file(fileEncoding)
    , m_out(fileEncoding)
    , m_lineEnd(lineEnd)
    , m_finalLineEnd(finalLineEnd)
{
}

QByteArray CaptionLines::encode(const QString &caption) const
{
    QStringEncoder encoder(m_out == CueEncoding::Utf8 ? "UTF-8" : "windows-1252");
    QByteArray bytes = encoder(caption);
    if (encoder.hasError())
        return QByteArray();
    return bytes;
}

bool CaptionLines::fits(const QString &caption) const
{
    // The title shows a caption as UTF-8 whenever its bytes are valid UTF-8: Windows-1252 bytes
    // that happen to be, such as "Ã©", would show as another text.
    const QByteArray bytes = encode(caption);
    return (!bytes.isEmpty() || caption.isEmpty()) && Toolkit::decodeText(bytes) == caption;
}

QString CaptionLines::refusal(const QString &caption, int number) const
{
    if (caption.contains(u'\n') || caption.contains(u'\r'))
        return QStringLiteral("Ligne %1 : le texte doit tenir sur une ligne, sans retour à la "
                              "ligne.")
            .arg(number);
    if (caption.startsWith(u'\t'))
        return QStringLiteral("Ligne %1 : le texte ne peut pas commencer par une tabulation.")
            .arg(number);
    if (fits(caption))
        return QString();
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const bool pair = caption.at(i).isHighSurrogate() && i + 1 < caption.size()
            && caption.at(i + 1).isLowSurrogate();
        const QString one = caption.mid(i, pair ? 2 : 1);
        if (!fits(one))
            return QStringLiteral("Ligne %1 : le caractère « %2 » ne peut pas être écrit dans "
                                  "le fichier.")
                .arg(number)
                .arg(one);
        i += pair ? 1 : 0;
    }
    return QStringLiteral("Ligne %1 : ce texte ne peut pas être écrit dans le fichier.")
        .arg(number);
}

QString CaptionLines::add(const CueRow &row, int number)
{
    Line line;
    line.number = number;
    line.timeMs = int(qMin<qint64>(row.tenths * 100, INT_MAX));
    const bool reencode = m_out != m_file;
    if (row.original && !reencode) {
        line.content = row.original->line;
        line.end = row.original->end;
        line.caption = row.original->line.mid(row.original->captionAt);
        m_lines.append(line);
        return QString();
    }
    if (!row.captionBytes) {
        const QString refused = refusal(row.caption, number);
        if (!refused.isEmpty())
            return refused;
        line.caption = encode(row.caption);
    } else if (reencode) {
        // Shown as the title showed it, and written so that it reads back the same.
        line.caption = Toolkit::decodeText(*row.captionBytes).toUtf8();
    } else {
        line.caption = *row.captionBytes;
    }
    if (row.original) {
        // Re-encoded only: the blanks, tabs and digits before the caption stay as they were.
        line.content = row.original->line.left(row.original->captionAt) + line.caption;
        line.end = row.original->end;
    } else {
        line.content = QByteArray::number(row.tenths);
        // After the time the reader skips blanks and then tabs: a caption that begins with a
        // blank keeps it behind a tab.
        if (!line.caption.isEmpty())
            line.content += (line.caption.startsWith(' ') ? '\t' : ' ') + line.caption;
        if (line.content.size() > LongestLine)
            return QStringLiteral("Ligne %1 : la ligne est trop longue (%2 octets, %3 au plus).")
                .arg(number)
                .arg(line.content.size())
                .arg(LongestLine);
    }
    m_lines.append(line);
    return QString();
}

QString CaptionLines::finish(QByteArray &bytes) const
{
    bytes.clear();
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines.at(i);
        const bool last = i == m_lines.size() - 1;
        LineEnd end = line.end.value_or(last && !m_finalLineEnd ? LineEnd::None : m_lineEnd);
        // A line that ended the file without a line end needs one once another follows, unless
        // it is a full read, which the reader cuts there anyway.
        if (!last && end == LineEnd::None && line.content.size() != CueList::ReadLength)
            end = m_lineEnd;
        bytes += line.content + lineEndBytes(end);
    }

    QByteArray text = bytes;
    dropCarriageReturns(text);
    const CueList readBack(text);
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines.at(i);
        bool same = i < readBack.fileCount();
        if (same) {
            const QByteArrayView entry = readBack.Strings(i);
            const CueEntry parsed = parseCueEntry(entry);
            same = parsed.timeMs == line.timeMs && entry.sliced(parsed.captionAt) == line.caption;
        }
        if (!same)
            return notReadBack(line.number);
    }
    if (readBack.fileCount() != m_lines.size())
        return notReadBack(m_lines.isEmpty() ? 1 : m_lines.last().number);
    return QString();
}
