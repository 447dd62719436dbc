// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis.h"

namespace Beats {

// Apart from the search (tracker.cpp), which the program loads only when it first searches.
QString noPulseReason()
{
    return QStringLiteral("pas de pulsation trouvée");
}

} // namespace Beats
