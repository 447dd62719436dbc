// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <toolkit/atomicfile.h>

#include <QByteArray>
#include <QString>

#include <memory>

namespace Beats {

// The beat file of a speed variant, carried over from its source's as its cue file is: every
// time × 100 / percent, written under a hidden name beside the variant before the render begins
// and given its name just before the variant's WAV file takes its own (after the WAV file's last
// byte, so that the beat file is not older than it), or taken away again should the WAV file
// not take its name. The copy is ours, whoever made the source's: the program made it, and the
// variant's corrections are written to it.
//
// Only a source beat file that is current (not older than its WAV file) and reads is carried;
// with none there is nothing to do, and the variant's beats are found when it is first chosen.
// A failure here never needs to stop the variant: the beat file can always be found again.
//
//   Beats::BeatCarry beats;
//   beats.prepare(sourceWav, variantWav, percent);   // before the render
//   ...                                              // the render writes the WAV, flushes it
//   beats.place();                                   // just before the WAV is placed
//   if (the WAV could not be placed) beats.undo();
class BeatCarry
{
public:
    // The reason nothing could be prepared (empty also when there was nothing to carry).
    QString prepare(const QByteArray &sourceWav, const QByteArray &targetWav, int percent);
    // Whether prepare() made a file to place.
    bool carries() const { return bool(m_file); }
    // Gives the beat file its name: a new one, or over a beat file of ours left by an earlier
    // variant of that name; a beat file made elsewhere stays, and the reason says so.
    QString place();
    // Removes the beat file place() put there.
    void undo();

private:
    std::unique_ptr<Toolkit::AtomicFile> m_file;
    QByteArray m_placed;
};

} // namespace Beats
