// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontwarmup.h"

#include <fontconfig/fontconfig.h>

std::jthread loadFontConfigurationEarly()
{
    // The library loads its configuration once per process and is safe to call from any thread;
    // the toolkit's own call later finds it loaded.
    return std::jthread([] { FcInit(); });
}
