// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QPoint>

class Monitor;
class PlanRun;
class TForm1;

// GO on a lesson plan's standby item until its first frame is heard, against a click on the
// same variant chosen by hand with the same start point, in the same window and run.
void benchPlanGo(TForm1 &form, PlanRun &plan, QPoint background, Monitor &monitor, int rounds,
                 const QByteArray &wav);
// Opening a plan of 1,000 items in the window (its first item then on standby) against reading
// and parsing its file alone.
void benchPlanOpen(PlanRun &plan, const QByteArray &wav);
