// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QPoint>

#include <functional>
#include <vector>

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

// The plan's editor shown (made and painted, as Ctrl+P does the first time) on a plan of 10,000
// items, against the same on a plan of one item; and that plan opened while the editor is shown
// (its rows painted), against the same with the editor closed; in the same run.
void benchPlanEditorShow(TForm1 &form, PlanRun &plan, const QByteArray &wav);
// CPU per second while a plan's item of a 10,000-item plan plays, the editor open (shown, its
// rows in view) against closed, one second of each in turn in the same plays.
using PlanCpuSampler =
    std::function<std::vector<double>(int seconds, const std::function<bool()> &)>;
void benchPlanEditorCpu(TForm1 &form, PlanRun &plan, const QByteArray &wav, int seconds,
                        const PlanCpuSampler &cpuPerSecond);
