// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "render/batch.h"

#include <QByteArray>

// One line of progress, "[#####     ]  42 %  0:13 left", redrawn in place on a terminal.
QByteArray progressLine(const Render::Progress &progress, int width);
