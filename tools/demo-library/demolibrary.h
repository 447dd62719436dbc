// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Writes the demo music library into folder (a path ending with "/"): a few musics in three
// folders, some in speed variants, one with a marked default, with cue files beside some of them.
// The folder is made when it is missing. Only a folder that is empty or holds the demo already is
// written into, and never through a symbolic link or into a file linked from elsewhere, so that
// nothing outside it is ever touched. On failure returns false with the reason in error.
bool writeDemoLibrary(const QByteArray &folder, QByteArray &error);

// The file that marks a folder as holding the demo; hidden, so the player lists no root for it.
inline constexpr char DemoMarker[] = ".velmaro-demo";
