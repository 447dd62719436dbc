// SPDX-License-Identifier: GPL-3.0-or-later
// Making the chosen variant the music's default.
#include "unit1.h"

#include <fsworker/asker.h>
#include <library/defaultmarking.h>

using namespace Unit1;

void TForm1::ButtonDefautClick(QObject *)
{
    // The renames and the folder's one read after them, off the window's thread; the variants
    // listed from that read and the list's first row chosen, as before, once it is there.
    FsWorker::Action marking = FsWorker::Action::listing(Repertoire);
    marking.needs = FsWorker::NeedWavs;
    marking.change = [folder = Repertoire, music = Musique, variant = Vitesse]() mutable {
        markDefault(folder, music, variant);
    };
    m_disk->ask(marking, [this](const FsWorker::Answer &read) {
        const FsWorker::Applying applying(read.snapshot);
        listVariants();
        ListBoxVitesseMouseDown(nullptr, Qt::LeftButton, Qt::NoModifier, 0, 0);
    });
}
