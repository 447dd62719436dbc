// SPDX-License-Identifier: GPL-3.0-or-later
#include "cuedocument.h"

#include "captionline.h"

#include <cues/cueentry.h>
#include <cues/cuefile.h>
#include <cues/cuelist.h>
#include <toolkit/text.h>

#include <QStringDecoder>

#include <algorithm>

namespace {

// Turns the bytes of a cue file into rows that can be edited, and turns the rows back into bytes.
// Loading settles the encoding, walks the reader's entries alongside the raw bytes and keeps each
// line as found. An edit then discards just the kept bytes it makes stale, and a new or retimed
// row goes where placeFor() puts it. compose() changes no row: it hands them in order to a
// CaptionLines, which writes kept bytes or encodes text, and returns the result with its warnings
// or a refusal.
bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8(bytes); // the decoder only decodes into a string
    return !utf8.hasError();
}

} // namespace

CueDocument CueDocument::read(const QByteArray &path)
{
    std::optional<CueFileBytes> file = readCueFileBytes(path);
    if (!file)
        return CueDocument();
    return fromBytes(file->bytes, file->complete);
}

CueDocument CueDocument::fromBytes(const QByteArray &bytes, bool complete)
{
    CueDocument doc;
    doc.m_existed = true;
    doc.m_complete = complete;
    doc.m_encoding = isUtf8(bytes) ? CueEncoding::Utf8 : CueEncoding::Windows1252;

    QByteArray text = bytes;
    dropCarriageReturns(text);
    const CueList list(text);
    // Text mode dropped only carriage returns that stood before a line feed, so each entry is
    // found in the bytes where the text had it, with a CR before its line feed or not.
    qsizetype at = 0;
    // The first line end met becomes the file's own, used for rows that have none kept; in a file
    // of mixed ends every other line still keeps its own.
    bool lineEndSeen = false;
    for (int i = 0; i < list.fileCount(); ++i) {
        const QByteArrayView read = list.read(i);
        CueRow::Original original;
        original.line = read.endsWith('\n') ? read.chopped(1).toByteArray() : read.toByteArray();
        // For "12 A\r\n" the line is 4 bytes long, so at becomes 4, finds the CR there and moves
        // on to 6, the start of the next entry.
        at += original.line.size();
        if (read.endsWith('\n')) {
            original.end = bytes.at(at) == '\r' ? LineEnd::CrLf : LineEnd::Lf;
            at += original.end == LineEnd::CrLf ? 2 : 1;
            if (!std::exchange(lineEndSeen, true))
                doc.m_lineEnd = original.end;
        }
        const CueEntry entry = parseCueEntry(original.line);
        original.captionAt = entry.captionAt;
        CueRow row;
        row.tenths = entry.tenths;
        row.captionBytes = original.line.mid(entry.captionAt);
        row.caption = Toolkit::decodeText(*row.captionBytes);
        row.original = std::move(original);
        doc.m_rows.append(std::move(row));
    }
    // An empty file has no last row to ask, so the default of a final line end stands.
    if (!doc.m_rows.isEmpty())
        doc.m_finalLineEnd = doc.m_rows.last().original->end != LineEnd::None;
    return doc;
}

// With rows at 10, 50, 20 and 60, a time of 30 gives index 1, because the row at 20 waits for the
// one at 50. A time of 50 gives index 3: equal times go after.
int CueDocument::placeFor(qint64 tenths) const
{
    // Rows are released in order, each once every row before it was: the first row released
    // after tenths is the first whose running maximum passes it.
    qint64 released = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        released = std::max(released, m_rows.at(i).tenths);
        if (released > tenths)
            return i;
    }
    return int(m_rows.size());
}

int CueDocument::insertAt(int index, CueRow row)
{
    m_rows.insert(index, std::move(row));
    return index;
}

int CueDocument::addTap(int positionMs)
{
    CueRow row;
    // The readout's rounding, so that the row reads as the button did.
    row.tenths = (qint64(std::max(positionMs, 0)) + 50) / 100;
    row.tap = true;
    return insertAt(placeFor(row.tenths), std::move(row));
}

int CueDocument::insertRow(qint64 tenths, const QString &caption)
{
    CueRow row;
    row.tenths = std::clamp<qint64>(tenths, 0, SaturatedTenths);
    row.caption = caption;
    return insertAt(placeFor(row.tenths), std::move(row));
}

int CueDocument::setTime(int index, qint64 tenths)
{
    tenths = std::clamp<qint64>(tenths, 0, SaturatedTenths);
    // Compared after clamping, so that confirming the same time leaves the row's original line
    // intact.
    if (m_rows.at(index).tenths == tenths)
        return index;
    // Taken out before the search, so that its old time does not count. With rows at 10, 50 and
    // 60, moving the second to 55 gives index 1; the old row left in would give 2.
    CueRow row = m_rows.takeAt(index);
    row.tenths = tenths;
    row.original.reset();
    return insertAt(placeFor(tenths), std::move(row));
}

void CueDocument::setCaption(int index, const QString &caption)
{
    CueRow &row = m_rows[index];
    if (row.caption == caption)
        return;
    row.caption = caption;
    // Both kept forms hold the old text, so both must go or the edit would be lost in the writing.
    row.captionBytes.reset();
    row.original.reset();
}

void CueDocument::removeRow(int index)
{
    m_rows.removeAt(index);
}

CueDocument::Composed CueDocument::compose() const
{
    CaptionLines lines(m_encoding, m_lineEnd, m_finalLineEnd);
    Composed out;
    // The encoding holds for the whole file, so it is settled before the first row is added. Rows
    // that still have their bytes as read are not tested.
    for (int i = 0; m_encoding == CueEncoding::Windows1252 && i < m_rows.size(); ++i) {
        const CueRow &row = m_rows.at(i);
        if (!row.captionBytes && !lines.fits(row.caption)) {
            out.warnings << QStringLiteral("La ligne %1 a un caractère que le codage Windows-1252 "
                                           "du fichier n'a pas : tout le fichier sera écrit en "
                                           "UTF-8.")
                                .arg(i + 1);
            lines.switchToUtf8();
            break;
        }
    }
    if (!m_complete)
        out.warnings << QStringLiteral("La fin du fichier n'a pas pu être lue : elle ne sera pas "
                                       "réécrite.");
    for (int i = 0; i < m_rows.size(); ++i) {
        out.error = lines.add(m_rows.at(i), i + 1);
        if (!out.error.isEmpty())
            return out;
    }
    out.error = lines.finish(out.bytes);
    return out;
}
