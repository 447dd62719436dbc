// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace Spoken {

// What a screen reader says for a row of the variant list: the variant as the list shows it,
// "par défaut" after the default's number in place of its leading blank, and a name for the
// music's plain file, whose row is empty (or a lone blank when it is the default).
QString spokenVariant(const QByteArray &variant);

} // namespace Spoken
