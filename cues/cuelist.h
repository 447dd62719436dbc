// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

// The entries of a cue file, in file order, followed by any entries added after it.
//
// The file is cut into entries by reads of up to 254 characters that stop after a line feed; a
// read that ends with a line feed loses it. The text is kept in one piece and cut only when an
// entry is asked for, so a file of hundreds of megabytes costs its own size and no more: a list
// of separate strings would cost several times that in headers and allocations.
class CueList
{
public:
    // The longest read, in characters.
    static constexpr qsizetype ReadLength = 254;

    CueList() = default;
    explicit CueList(QByteArray text);

    void Add(const QByteArray &entry) { m_added.append(entry); }
    int Count() const { return m_fileCount + int(m_added.size()); }
    // The entry at index (0..Count()-1). The view lives as long as the list. Entries are asked for
    // one after the other, so the list remembers where the last one began: the next one, or the
    // same again, costs one short search.
    QByteArrayView Strings(int index) const;

    // The entries of the file itself, without those added after it.
    int fileCount() const { return m_fileCount; }
    // Entry index of the file (0..fileCount()-1) as it was read: with the line feed that ended
    // the read, if one did.
    QByteArrayView read(int index) const;

private:
    // Moves the remembered entry to index, and gives where it ends and where the next begins.
    void locate(int index, qsizetype &end, qsizetype &next) const;
    // The end of the entry that begins at offset, and where the next one begins.
    void cut(qsizetype offset, qsizetype &end, qsizetype &next) const;

    QByteArray m_text;
    int m_fileCount = 0;
    QByteArrayList m_added;
    mutable int m_index = 0;
    mutable qsizetype m_offset = 0;
};
