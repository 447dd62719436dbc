// SPDX-License-Identifier: GPL-3.0-or-later
// The two duties of every tick after the playing ones: the idle pointer and the clock.
#include "clocktext.h"
#include "unit1.h"

#include <toolkit/label.h>

#include <QCursor>
#include <QTime>

using namespace Unit1;

void TForm1::idlePointerStep()
{
    // Where the pointer cannot be read (no pointer on this seat), QCursor::pos() keeps
    // answering its last position, which simply reads as a pointer standing still.
    const QPoint at = QCursor::pos();
    if (at.x() == Souris_x && at.y() == Souris_y) {
        if (Attente_souris > 0) {
            --Attente_souris;
            if (Attente_souris == 0)
                QCursor::setPos(outerWidth() / 4, outerHeight() / 8); // refused on some seats
        }
    } else {
        Attente_souris = IdleTicks;
        Souris_x = at.x();
        Souris_y = at.y();
    }
}

void TForm1::clockStep()
{
    if (--Attente_horloge != 0)
        return;
    Attente_horloge = ClockTicks;
    const QTime now = QTime::currentTime();
    LabelHorloge->setCaption(clockText(now.hour(), now.minute()));
}
