// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the window: the parts may keep it open (CloseAsked), else it closes as before.
#include "unit1.h"

#include <QCloseEvent>

void TForm1::closeEvent(QCloseEvent *event)
{
    bool allow = true;
    Q_EMIT CloseAsked(allow);
    if (!allow) {
        event->ignore();
        return;
    }
    Toolkit::TForm::closeEvent(event);
}
