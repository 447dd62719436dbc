// SPDX-License-Identifier: GPL-3.0-or-later
// A play that the audio output lost: ended as a stop ends it, with one line that says why.
#include "unit1.h"

#include <audio/playloss.h>
#include <toolkit/label.h>

void TForm1::endLostPlay()
{
    const QString why = Audio::playLostText(*MediaPlayer);
    stopPlaying();
    // Where "Vous écoutez" stood, between the title and the bar: nothing is asked of the
    // teacher, so no box; the next play takes the line back.
    Label_Joue->setCaption(why);
    Label_Joue->show();
}
