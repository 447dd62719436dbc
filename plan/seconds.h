// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Plan {

// Milliseconds as a plan file writes seconds: rounded to the tenth, a point and one decimal,
// none for whole seconds ("12.5", "58").
QByteArray tenthsBytes(qint64 ms);
// Milliseconds as seconds with a point and as few decimals as hold them ("12.5", "0.125").
QByteArray secondsBytes(qint64 ms);
// The same for a French message: a comma, a blank and "s" ("12,5 s").
QString secondsText(qint64 ms);

// Seconds read from a plan file: digits with a point or a comma and decimals, blanks around,
// a sign allowed. In milliseconds (rounded), nothing for anything else or beyond what a qint64
// of milliseconds holds comfortably (the callers apply their own limits).
std::optional<qint64> parseSeconds(const QByteArray &text);

} // namespace Plan
