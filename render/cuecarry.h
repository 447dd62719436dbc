// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failure.h"

#include <QByteArray>

namespace Render {

// The cue file text with every time (in tenths of a second) scaled by 100 / percent and rounded
// to the nearest tenth; every other byte is kept: the encoding, the line ends, blanks and tabs,
// the captions. The entries are cut as the cue reader cuts them. A time of the terminator's
// value or beyond stands for "never" and is kept, as are leading zeros.
QByteArray scaledCueText(const QByteArray &text, int percent);

// Writes the cue file of sourceWav, scaled, beside targetWav, the no-replace way. A source
// without a cue file is no failure.
Failure carryCueFile(const QByteArray &sourceWav, const QByteArray &targetWav, int percent);

} // namespace Render
