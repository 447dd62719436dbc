// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

#include <functional>

class Monitor;
class TForm1;
struct WindowParts;

// Click to sound from afar: PlayPause sent over a bus of the benchmark's own (as the desktop's
// play key, its sound menu or a phone send it) until the music's first frame is heard, against
// a click on the window's background in the same rounds. Prints its row.
void benchRemoteClick(TForm1 &form, const WindowParts &parts, QPoint background, Monitor &monitor,
                      int rounds);

// Rounds of a start from afar against a click on the window's background: start() asks for
// the play (and returns at once), stop() ends it. Prints the medians as `what` and the row.
void benchAgainstClick(TForm1 &form, QPoint background, Monitor &monitor, int rounds,
                       const char *what, const char *row, const std::function<void()> &start,
                       const std::function<void()> &stop);
