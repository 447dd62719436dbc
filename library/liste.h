// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/stringlist.h"

// The one sorted, duplicate-ignoring list through which the music list and the variant list
// are built, one after the other. The main window creates it and keeps it for the whole run;
// each user empties it before filling it.
extern Toolkit::TStringList *Liste;
