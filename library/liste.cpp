// SPDX-License-Identifier: GPL-3.0-or-later
#include "liste.h"

Toolkit::TStringList *Liste = nullptr;
