// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class CaptionController;
class PlaybackAnnouncements;
class TForm1;

// The window from the keyboard alone, as a screen reader user works it, beside the mouse's
// ways, which stay as they are:
// - Tab goes round the folder tree, the music list, the variant list, Début, the start point's
//   arrows, Temps, Par défaut, the two fields and the about panel while it shows.
// - In the variant list, Return or Space chooses the row as a press of the mouse does, and says
//   so; the list, entered without a row of its own, stands on the chosen variant, and the music
//   list on the chosen music.
// - The Menu key and Shift+F10 open a list's menu as a right press on its row does.
// - The Up and Down keys on the arrows move the start point, which is told.
// - F9 says the time.
void addKeyboardAccess(TForm1 &form, PlaybackAnnouncements &spoken,
                       const CaptionController *captions);

// A click on the window's background given from the keyboard (through RemoteClick, as every
// key and remote): it plays or stops as the click does, but where the click hands the keyboard
// focus to the music list, the focus stays where it is, so that a screen reader tells the play
// and not the list.
void clickKeepingFocus(TForm1 &form);
