// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace CountIn {

// A short click for a beat of the count-in, mono at rate: a tone that dies away within about
// 40 ms, starting on its first sample. The accented one (the first beat) is higher and louder.
std::vector<float> click(bool accented, int rate);

} // namespace CountIn
