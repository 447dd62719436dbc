// SPDX-License-Identifier: GPL-3.0-or-later
#include "phoneplan.h"

#include <app/lessonplan/planrun.h>

#include <phone/pagestate.h>

void addPlan(const PlanRun *plan, Phone::PageState &state)
{
    if (!plan || !plan->isOpen())
        return;
    const Plan::Runner &runner = plan->runner();
    state.planName = plan->name();
    for (int i = 0; i < plan->document().items.size(); ++i)
        state.items.append({plan->itemLine(i), plan->played(i)});
    state.current = runner.playing();
    state.standby = plan->standbyShown() || state.current >= 0 ? runner.standby() : -1;
    const int item = state.current >= 0 ? state.current : state.standby;
    if (item >= 0) {
        // The plan's place and exercise as the label, the music beneath it.
        state.label = plan->itemLine(item);
        const QString title = plan->itemTitle(item);
        const QString prefix = state.label + QStringLiteral(" — ");
        state.item = title.startsWith(prefix) ? title.mid(prefix.size()) : title;
    }
    // As the window's line says it; what stays chosen in the window is no item of the plan.
    if (runner.finished() && !state.playing) {
        state.heading = QStringLiteral("Programme terminé");
        state.label.clear();
        state.item.clear();
    }
    if (const int left = plan->timeLeftMs(); left >= 0)
        state.leftS = (left + 999) / 1000;
    // As the window's line counts them.
    if (const int wait = plan->waitLeftMs(); wait >= 0)
        state.waitS = (wait + 999) / 1000;
    state.pass = plan->repeatPass();
    state.passes = plan->repeatPasses();
}
