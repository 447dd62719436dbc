// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class PlaybackAnnouncements;
class TForm1;

// "Un peu plus lent": the live tempo from the keyboard (Ctrl+Plus and Ctrl+Minus or the
// keypad's + and − by 1 %, Ctrl+0 back to 100 %), shown under the clock while it is not 100 %,
// and told once to a screen reader at each change ("tempo 95 pour cent").
void addTempoControls(TForm1 &form, PlaybackAnnouncements &spoken);
