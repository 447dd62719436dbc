// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QString>

class QLineEdit;

namespace Toolkit {

// The piece of a single line of text that a screen reader asks for by its kind (a character,
// a word, the line): [*start, *end) of the piece that holds offset, a piece of nothing at the
// end of the text for a character. A line, a paragraph and "no boundary" are the whole text.
// Offsets outside 0..text.size() give an empty piece.
void pieceAt(const QString &text, int offset, QAccessible::TextBoundaryType kind, int *start,
             int *end);

// The interface of every line edit of the program: the fields of the window (TEdit) and of its
// dialogs and editors alike.
QAccessibleInterface *editAccessible(QLineEdit *edit);

} // namespace Toolkit
