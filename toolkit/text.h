// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace Toolkit {

// Texts of the program (file names, paths, captions from cue files) are byte strings, kept and
// compared byte for byte. They become a QString only to be shown: as UTF-8 when they are valid
// UTF-8, else as Windows-1252, the code page that old copies of such files were written in.
QString decodeText(const QByteArray &bytes);

// The character at a 1-based position; a position outside 1..size raises a RangeError.
char charAt(const QByteArray &text, qsizetype position);

} // namespace Toolkit
