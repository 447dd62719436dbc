// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How a line of a cue file ends.
enum class LineEnd { None, Lf, CrLf };

// The text encoding a cue file is written in.
enum class CueEncoding { Utf8, Windows1252 };

// One caption of a cue file as an editor shows it: a time in tenths of a second and a text.
struct CueRow
{
    qint64 tenths = 0; // as the reader reads it (saturated past 32-bit milliseconds)
    QString caption; // as the window shows it
    bool tap = false; // taken by a press of Temps and not yet saved
    // The caption's bytes as read, kept while the caption is not edited (a new time alone
    // keeps them, whatever the encoding could say of them).
    std::optional<QByteArray> captionBytes;

    // A row read from the file and left alone keeps the line as the file holds it, and is
    // written back byte for byte: its leading blanks and tabs, its digits ("007"), its separator.
    struct Original
    {
        QByteArray line; // the entry as read, without its line end
        qsizetype captionAt = 0;
        LineEnd end = LineEnd::None;
    };
    std::optional<Original> original;
};

// A cue file as a list of rows that can be edited and written back. It is read with the same
// reader as the play uses, so the rows are the entries the captions come from, in the order
// they are released; the file's shape (encoding, line ends, a last line without line end) is
// kept for the writing. A closing "16777215" line, as the reader itself adds one, is a row like
// any other: its time is past every music, so every new row comes before it.
//
// Rows stay in file order: the captions are released in that order, each once the position has
// passed its own time and every row before it was released. A new row is placed where it is
// released at its own time: after every row released by then, before the first released later.
class CueDocument
{
public:
    // A missing or unreadable file gives an empty document that writes a new UTF-8 file.
    static CueDocument read(const QByteArray &path);
    // The bytes of a file as they stand; complete is false when the file's end was not read.
    static CueDocument fromBytes(const QByteArray &bytes, bool complete = true);

    const QList<CueRow> &rows() const { return m_rows; }
    bool existed() const { return m_existed; }

    // A press of Temps at position ms: a row with an empty caption at the readout's tenth.
    // Returns the row's index.
    int addTap(int positionMs);
    // A new row at its place in time; returns its index.
    int insertRow(qint64 tenths, const QString &caption);
    // Changes a row's time, which moves it to its place; returns its new index.
    int setTime(int row, qint64 tenths);
    void setCaption(int row, const QString &caption);
    void removeRow(int row);

    // What writing the document now would give.
    struct Composed
    {
        QByteArray bytes;
        QString error; // a row that cannot be written, in French; nothing is to be written then
        QStringList warnings; // what will not survive the writing, in French
    };
    Composed compose() const;

private:
    int placeFor(qint64 tenths) const;
    int insertAt(int index, CueRow row);

    QList<CueRow> m_rows;
    CueEncoding m_encoding = CueEncoding::Utf8;
    LineEnd m_lineEnd = LineEnd::Lf;
    bool m_finalLineEnd = true; // whether the file's last line ended with a line end
    bool m_existed = false;
    bool m_complete = true;
};
