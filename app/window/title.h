// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace Unit1 {

// Point size of the big title: 60 points while the title has at most outerWidth / 60
// characters, else outerWidth / characters (0 once it has more characters than pixels).
constexpr int titlePointSize(int characters, int outerWidth)
{
    return characters > outerWidth / 60 ? outerWidth / characters : 60;
}

} // namespace Unit1
