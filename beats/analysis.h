// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "grid.h"

#include <QString>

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

} // namespace Beats
