// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <plan/choice.h>

class TForm1;

// A plan's file as the window chooses it; its rules are the plan's own (plan/choice.h).
using PlanChoice = Plan::Choice;
using Plan::choiceFor;

// Shows choice in the window exactly as choosing it by hand does: the folder in the tree (when
// the tree has it) and the folder field, the music in the music list and its field, the
// variant's row, the title and the start point "Début".
void showChoice(TForm1 &form, const PlanChoice &choice);
