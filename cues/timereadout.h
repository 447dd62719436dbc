// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>

// A play position as the time readout shows it: seconds with exactly one decimal, rounded to the
// nearest tenth with halves away from zero, no thousands separator (12345 ms reads 12,3 with a
// comma). Dropping the separator gives the time to write into a cue file.
QString timeReadout(int positionMs, QChar decimalPoint);

// The decimal separator of the user's regional settings; a point where they give none.
QChar regionalDecimalPoint();
