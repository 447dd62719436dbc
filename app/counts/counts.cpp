// SPDX-License-Identifier: GPL-3.0-or-later
#include "counts.h"

#include "beatwatch.h"
#include "countdisplay.h"
#include "countedstart.h"
#include "countinahead.h"
#include "countsnotice.h"
#include "gridmenu.h"
#include "phrasekeys.h"
#include <app/variants/importer.h>
#include <app/window/unit1.h>

// Builds the helpers that follow the window's beat grid and connects them. The watch is made first
// because the others read its grid, and its notices are connected before the rest is built.
// CountsNotice, CountInAhead and PhraseKeys are the form's children, which frees them with it.
Counts addCounts(TForm1 &form, CaptionController &captions, Importer *importer)
{
    auto *beats = new BeatWatch(form);
    auto *notice = new CountsNotice(form);
    QObject::connect(beats, &BeatWatch::notice, notice, &CountsNotice::show);
    auto *display = new CountDisplay(form, *beats);
    auto *start = new CountedStart(form, *beats, *display, *notice);
    new CountInAhead(form, *beats);
    new PhraseKeys(form, *beats);
    addGridMenu(form, *beats, captions, *notice);
    // A music imported has its beats found at once, in the background.
    if (importer)
        QObject::connect(importer, &Importer::imported, beats, &BeatWatch::analyseAlso);
    return {display, start};
}
