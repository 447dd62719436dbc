// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cuedocument.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The lines of a cue file being written, row after row: a row read and left alone as the file
// held it, any other as its time in tenths, one blank and its caption. finish() joins them and
// reads the result back with the reader, so that what is written is what the editor showed.
class CaptionLines
{
public:
    // The longest line that the reader takes in one read together with its line feed.
    static constexpr qsizetype LongestLine = 253;

    CaptionLines(CueEncoding fileEncoding, LineEnd lineEnd, bool finalLineEnd);

    // Whether a caption can be written in the encoding and reads back as the same text.
    bool fits(const QString &caption) const;
    // Writes the whole file in UTF-8, re-encoding the rows read in Windows-1252.
    void switchToUtf8() { m_out = CueEncoding::Utf8; }

    // Adds the row numbered number (from 1); a French refusal naming it when it cannot be one
    // line of the format.
    QString add(const CueRow &row, int number);
    // The file's bytes, or a French refusal naming the first row that would not read back.
    QString finish(QByteArray &bytes) const;

private:
    struct Line
    {
        QByteArray content;
        std::optional<LineEnd> end; // kept from the file; otherwise the file's own
        int number = 0;
        int timeMs = 0;
        QByteArray caption;
    };
    QByteArray encode(const QString &caption) const;
    QString refusal(const QString &caption, int number) const;

    CueEncoding m_file;
    CueEncoding m_out;
    LineEnd m_lineEnd;
    bool m_finalLineEnd;
    QList<Line> m_lines;
};
