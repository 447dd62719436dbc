// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowdescription.h"

#include <QWidget>

// Appends each sentence to the window's accessible description after a full stop; the first one
// stands alone.
void addToDescription(QWidget &window, const QString &sentence)
{
    const QString before = window.accessibleDescription();
    window.setAccessibleDescription(before.isEmpty() ? sentence
                                                     : before + QStringLiteral(". ") + sentence);
}
