// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The window lists the folders below the one it starts in. A plan opened from the command line
// starts it where the plan's items are: in the working folder when they all lie below it
// (velmaro PLAN.m3u8 from the music folder, as the launcher starts it), else in the plan's own
// folder when they all lie below that, else in the deepest folder that holds them all. A plan
// without items, or that cannot be read, keeps the working folder. planPath: absolute (bytes);
// workingFolder: absolute, no "/" at its end.
QByteArray startFolderForPlan(const QByteArray &planPath, const QByteArray &workingFolder);

// path made absolute from the working folder (bytes, by the letter).
QByteArray absoluteFromHere(const QByteArray &path, const QByteArray &workingFolder);
