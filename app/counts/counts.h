// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class CaptionController;
class CountDisplay;
class CountedStart;
class Importer;
class TForm1;

// Counts in the window: the chosen piece's beat grid looked up, or found in the background,
// the count of the phrase shown big while it plays, Ctrl+F5 "GO avec décompte" (its words made
// ahead, in the background), Ctrl+Left and Ctrl+Right by phrase, and the grid's corrections in
// the variants' menu (the taps of Temps from captions).
// Imported musics have their beats found at once. Gives the count shown, which the phone's page
// shows too, and the counted start, which a plan's item with a count-in starts with.
struct Counts
{
    CountDisplay *display = nullptr;
    CountedStart *start = nullptr;
};
Counts addCounts(TForm1 &form, CaptionController &captions, Importer *importer);
