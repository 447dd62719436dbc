// SPDX-License-Identifier: GPL-3.0-or-later
#include "planchoice.h"

#include <app/window/unit1.h>

// Hands the choice's three parts to the form's own choosing.
void showChoice(TForm1 &form, const PlanChoice &choice)
{
    form.choose(choice.folder, choice.music, choice.variant);
}
