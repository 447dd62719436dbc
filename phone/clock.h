// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <functional>

namespace Phone {

// Milliseconds on a clock that never goes back; tests hand in their own.
using Clock = std::function<qint64()>;
Clock steadyClock();

} // namespace Phone
