// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers.h"

#include "announcements.h"
#include "cueediting.h"
#include "keyboardaccess.h"
#include "planediting.h"
#include "planrun.h"
#include "playbackkeys.h"
#include "unit1.h"

void attachHelpers(TForm1 &form)
{
    // The keys and what a screen reader is told first: the window's description begins with
    // the keys.
    addPlaybackKeys(form);
    addKeyboardAccess(form, *new PlaybackAnnouncements(form));
    // In this order: each adds its entry to the variants' menu.
    form.Edition_textes = new CueEditing(&form);
    form.Programme = new PlanRun(form);
    addPlanEditing(form, *form.Programme);
}
