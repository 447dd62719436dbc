// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TForm1;

// The window's ways to new files: "Nouvelle variante…" in the variants' menu, "Importer une
// musique…" in the musics' menu, and files dropped on the window. Given first, so that these
// entries open both menus.
class Importer;

// Returns the importer, which tells of each file it brought in.
Importer *addVariantEntries(TForm1 &form);
