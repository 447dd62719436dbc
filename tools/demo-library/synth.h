// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "score.h"

#include <vector>

// Renders notes played at bpm beats per minute into interleaved stereo samples in -1..1, with a
// short fade at the end. The music lasts its beats plus one second for the last notes to ring.
std::vector<float> render(const Arrangement &arrangement, double bpm, int rate);
