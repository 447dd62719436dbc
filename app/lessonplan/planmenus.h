// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class PlanEditor;
class PlanRun;
class TForm1;

// The window's ways to the plan's editor: "Ajouter au programme" and "Programme du cours…" in
// the variants' menu, "Programme du cours…" in the musics' menu, and Ctrl+P.
void addPlanMenus(TForm1 &form, PlanRun &run);

// The editor of the window's plan ("Programme du cours"), made on first use.
PlanEditor *planEditorOf(TForm1 &form, PlanRun &run);
// The same, shown in front.
PlanEditor *showPlanEditor(TForm1 &form, PlanRun &run);
