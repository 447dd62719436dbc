// SPDX-License-Identifier: GPL-3.0-or-later
#include "spokenvariant.h"

#include <toolkit/text.h>

#include <QCoreApplication>

namespace Spoken {

// Takes the default's mark off before the empty test, so a lone blank also gets the plain file's
// name.
QString spokenVariant(const QByteArray &variant)
{
    const bool isDefault = variant.startsWith(' ');
    // Only one blank goes: "  lent" keeps its second and becomes " lent par défaut".
    const QByteArray shown = isDefault ? variant.mid(1) : variant;
    QString spoken = shown.isEmpty() ? QCoreApplication::translate("TForm1", "Sans variante")
                                     : Toolkit::decodeText(shown);
    if (isDefault)
        spoken += QCoreApplication::translate("TForm1", " par défaut");
    return spoken;
}

} // namespace Spoken
