// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers.h"

#include "cueediting.h"
#include "planrun.h"
#include "unit1.h"

void attachHelpers(TForm1 &form)
{
    // In this order: each adds its entry to the variants' menu.
    form.Edition_textes = new CueEditing(&form);
    form.Programme = new PlanRun(form);
}
