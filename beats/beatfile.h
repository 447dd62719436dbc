// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "grid.h"

#include <QByteArray>
#include <QString>

namespace Beats {

// The beat file beside a music: NAME.wav gives NAME.beats (any other file's name with ".beats"
// in place of its extension, as the cue file's is found).
QByteArray beatFileOf(const QByteArray &wav);

// What is beside a WAV file, and what to do about it, for the window when a piece is chosen.
//
//   status         grid        analyse  mayWrite  notice
//   Current        the file's  no       if ours   none
//   Missing        empty       yes      yes       none
//   Stale          empty       yes      yes       none    (ours, older than the WAV: replaced)
//   StaleNotOurs   empty       yes      no        "« X.beats » ignoré : plus ancien que la musique"
//   Refused        empty       yes      no        "« X.beats » ignoré : ligne 3 illisible"
//
// A beat file is stale when its modification time is earlier than the WAV file's (the WAV was
// replaced). One the teacher made is never replaced, even stale or unreadable: the pulse is then
// found again for the session only (analyse, not written), and the notice says why the file is
// not used. A current file with no beat at all is a music without a pulse, already known: grid
// empty, nothing to analyse.
struct BeatLookup
{
    enum Status { Current, Missing, Stale, StaleNotOurs, Refused };
    Status status = Missing;
    Grid grid;
    bool ours = false; // the file there is ours (only Current and Stale)
    bool analyse = true;
    bool mayWrite = true; // whether writeBeats() may put a grid there
    QString notice; // one line for the window's notice, or empty
};

BeatLookup lookUpBeats(const QByteArray &wav);

// Writes grid as wav's beat file, through the atomic writer: a new file, or one replacing a beat
// file of ours; never one over a file made elsewhere, nor over a link or anything but a regular
// file (a correction of the teacher's grid can then hold for the session only; the reason says
// why it is not kept). Its modification time is made no earlier than the WAV file's, so that a WAV
// dated in the future does not make it stale at once. Returns the French reason it was not written,
// or an empty text.
QString writeBeats(const QByteArray &wav, const Grid &grid);

// The notice for a beat file that is not used: "« Valse.beats » ignoré : " + reason + ".".
QString ignoredNotice(const QByteArray &beatFile, const QString &reason);

} // namespace Beats
