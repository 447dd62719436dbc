// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <beats/grid.h>

#include <functional>

class BeatWatch;
class CaptionController;
class CountsNotice;
class TForm1;

// The grid's corrections in the variants' menu: "Tempo double", "Tempo moitié", "Mesure à 3
// temps", "Mesure à 4 temps", and "Pulsation depuis les temps tapés" (the presses of Temps of
// the chosen variant's plays, the first one on a "1"). Each is written to the beat file; where
// it cannot be (a beat file the teacher made), it holds for the run and the notice says why.
void addGridMenu(TForm1 &form, BeatWatch &beats, CaptionController &captions, CountsNotice &notice);
