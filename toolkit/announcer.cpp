// SPDX-License-Identifier: GPL-3.0-or-later
#include "announcer.h"

#include "accessibility.h"

namespace Toolkit {

TAnnouncer::TAnnouncer(QWidget *parent)
    : QWidget(parent)
{
    installAccessibleInterfaces();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(0, 0);
    hide();
}

void TAnnouncer::announce(const QString &text)
{
    // Appearing is what a screen reader speaks; the same text twice is spoken twice.
    hide();
    setAccessibleName(text);
    show();
}

} // namespace Toolkit
