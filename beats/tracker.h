// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "grid.h"

#include <QByteArray>
#include <QString>

#include <atomic>

namespace Beats {

// What the search for a music's beats found.
struct Analysis
{
    enum Outcome {
        Found, // grid holds the beats
        NoPulse, // the music has no beat to count (speech, a drone, silence, too short), or one
                 // outside MinTempo..MaxTempo: reason is NoPulseReason
        Unreadable, // the file could not be read as a WAV file: reason says why
        Cancelled,
    };
    Outcome outcome = NoPulse;
    Grid grid;
    QString reason;
    double seconds = 0; // the length of music read
};

// "pas de pulsation trouvée"
QString noPulseReason();

// Why this library: on the 21 fixtures of tests/beats/tst_tracker (drums in 3, 4 and 6/8 at 60 to
// 180, steady and with a ±3 % rubato, a piano waltz), its tracker alone kept the beats within
// 70 ms (F-measure ≥ 0.95) on 16; the other five it found at half or twice the tempo, which Pulse
// mends. Told the metre, its downbeat finder put 94–100 % of those 16's bars right. libaubio
// 0.4.9's tempo tracker reached that F-measure on 1 of the 21 (0.69–0.80 under a rubato) and
// finds no downbeat at all.
//
// Finds the beat grid of a WAV file, reading it once as it goes (memory grows with the length
// only by the onset curve and the library's decimated copy, about 11 kB a second). The beats are
// the Davies–Plumbley tempo tracker's of libqm-dsp (TempoTrackV2, on its complex-domain onset
// curve at hops of 11.6 ms), the downbeats its downbeat finder's (DownBeat); on top of them, as
// Pulse (pulse.h) says, whether there is a pulse at all, the tempo level, the ends of the music
// and the metre (2, 3, 4 or 6 beats a bar). cancel, when given, is checked between blocks:
// once it is set the reading stops and the outcome is Cancelled. Runs on any thread.
Analysis analyseMusic(const QByteArray &wav, const std::atomic<bool> *cancel = nullptr);

} // namespace Beats
