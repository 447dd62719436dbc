// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TForm1;

// Gives the window the helpers that follow it through its signals and act through its own
// handlers: the playback keys, the keyboard's ways and what a screen reader is told, the cue
// editing (form.Edition_textes), then the lesson plan (form.Programme). The
// window knows none of them; the program's entry and the tests call this once the window is
// built.
void attachHelpers(TForm1 &form);
