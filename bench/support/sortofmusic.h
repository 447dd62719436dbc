// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// A music of sorts at rate: a chord that changes every two seconds, a beat of clicks every half
// second and a little noise, each channel its own, well below full scale so that nothing has to
// scale it down. The same for every benchmark that stretches, measures or reads a music.
double sortOfMusic(int64_t frame, int channel, int rate);
