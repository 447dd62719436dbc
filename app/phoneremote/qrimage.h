// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

// The text as a QR code (libqrencode), black on white with the four modules of margin that
// readers need, each module the given number of pixels; a null image when it cannot be encoded.
QImage qrImage(const QString &text, int moduleSize);
