// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class PlanRun;
namespace Phone {
struct PageState;
}

// The one place where the lesson plan reaches the phone's page: its name and items, which are
// played, the one on standby and the one playing, the item's line and its time left to the stop
// time; once the plan is over, that it is. Nothing when no plan is open. Reads state.playing.
void addPlan(const PlanRun *plan, Phone::PageState &state);
