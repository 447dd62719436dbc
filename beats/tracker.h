// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis.h"

#include <QByteArray>

#include <atomic>

namespace Beats {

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
