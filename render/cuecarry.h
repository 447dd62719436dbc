// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failure.h"
#include "newfile.h"

#include <QByteArray>

#include <memory>

namespace Render {

// The cue file text with every time (in tenths of a second) scaled by 100 / percent and rounded
// to the nearest tenth; every other byte is kept: the encoding, the line ends, blanks and tabs,
// the captions. The entries are cut as the cue reader cuts them. A time of the terminator's
// value or beyond stands for "never" and is kept, as are leading zeros.
QByteArray scaledCueText(const QByteArray &text, int percent);

// The cue file of a variant, carried over from its source's. It is read and written, scaled,
// under a hidden name before the render begins, so that an unreadable cue file or a full disk
// stops the variant before any work (and the render's scratch space never stands in its way);
// it takes its name just before the WAV file, and gives it up again should the WAV file not
// take its own: a variant is made whole or not at all. Only a missing cue file means a variant
// without captions.
class CueCarry
{
public:
    // Failures name targetWav, the variant that is not made, except a refused cue file.
    Failure prepare(const QByteArray &sourceWav, const QByteArray &targetWav, int percent);
    // Gives the cue file its name (nothing to do for a source without one).
    Failure place();
    // Removes the cue file place() put there.
    void undo();

private:
    std::unique_ptr<NewFile> m_file;
    QByteArray m_placed;
};

} // namespace Render
