// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>

#include <optional>

// A cue time in tenths of a second as the time readout writes it: seconds with one decimal and
// the regional separator (123 tenths read 12,3).
QString tenthsText(qint64 tenths, QChar decimalPoint);

// The time typed into an editor: whole seconds, or seconds and one decimal after a comma or a
// point ("12", "12,3", "12.3"), at most what 32-bit milliseconds hold. Nothing for anything else.
std::optional<qint64> parseTenths(const QString &text);
