// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace Beats::Pulse {

// The few choices made on top of the tracking library, on its own onset strength curve (one
// value per analysis hop) and the beats it tracked (positions in hops). The library finds the
// beats and the downbeats; these say whether there is a beat at all, at which of two tempo
// levels it is counted, and how many beats make a bar — the questions where every tracker
// errs by an octave or a metre, each answered from what the curve shows:

// Whether the beats are a pulse: the curve is at least SalienceMin times stronger on the beats
// than on average (a drone's or a noise's tracked beats land anywhere), and it repeats itself
// at the beat period (its autocorrelation there reaches AutocorrelationMin: speech does not).
// Set between what the fixtures measured: salience 2.4–12.7 in music, 1.35–1.48 in a drone (with
// speech over it, too); autocorrelation 0.37–0.87 in music, 0.12 in speech-like noise.
inline constexpr double SalienceMin = 1.9;
inline constexpr double AutocorrelationMin = 0.25;
bool isPulse(const std::vector<double> &curve, const std::vector<double> &beats);

// The beats at the level a dance is counted: every other beat dropped when those are nearly
// empty (their onsets below AlternateMax of the others': the tracker's preferred tempo is twice
// the music's), a beat added midway when the midpoints are nearly as strong as the beats (over
// MidpointMin: it took every other beat). Twice at most, and only into the tempo range
// (hopsPerMinute converts a period in hops to beats a minute).
inline constexpr double AlternateMax = 0.2;
inline constexpr double MidpointMin = 0.65;
std::vector<double> atCountedLevel(const std::vector<double> &curve, std::vector<double> beats,
                                   double hopsPerMinute);

// The beats fitted to where the music sounds: the first and last beats dropped while nothing
// begins on them (their onset over the curve's median around them below WeakMax of the beats'
// median: the tracker goes on through a closing chord's decay or a silence), then extended while a
// strong onset (half a beat's median) lies one beat period further, within a tenth of a period (a
// tracker drops a first or last beat).
inline constexpr double WeakMax = 0.25;
std::vector<double> fittedToEnds(const std::vector<double> &curve, std::vector<double> beats);

// The metre that sets the downbeats off best: for each candidate metre, the library's spectral
// difference at each beat (sd[i] belongs to beat i + 1) at the phase of its downbeats over the
// mean at the other phases; the highest ratio wins.
double downbeatContrast(const std::vector<double> &sd, int metre, int downbeatPhase);

} // namespace Beats::Pulse
