// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TForm1;

// Keys that start and stop the music from anywhere in the window, none of which a control of
// the window uses: F5 and the media play keys do what a click on the background does; Escape
// and the media stop key stop what plays and never start. A presentation remote's start
// button sends F5 and Escape on alternate presses, so it starts and stops in turn. The window's
// accessible description names them.
void addPlaybackKeys(TForm1 &form);
