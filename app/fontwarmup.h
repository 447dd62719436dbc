// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

// Starts reading the system's font configuration on a thread of its own, beside the toolkit's
// connection to the display: the first frame needs fonts, and reading their configuration is
// the longest part of the toolkit's first text layout. The handle waits for the thread as it goes.
std::jthread loadFontConfigurationEarly();
