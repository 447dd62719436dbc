// SPDX-License-Identifier: GPL-3.0-or-later
#include "gridmenu.h"

#include "beatwatch.h"
#include "countsnotice.h"
#include <app/captions/captioncontroller.h>
#include <app/window/listmenu.h>
#include <app/window/unit1.h>
#include <beats/taps.h>
#include <library/naming.h>

namespace {

// Adds the beat grid's corrections to the variants' menu. Each entry makes a new grid, from the
// one found or from the taps, and hands it to apply(), which gives it to the BeatWatch and shows
// the reason when one comes back.
void apply(BeatWatch &beats, CountsNotice &notice, const Beats::Grid &grid)
{
    if (const QString reason = beats.correct(grid); !reason.isEmpty())
        notice.show(reason);
}

} // namespace

void addGridMenu(TForm1 &form, BeatWatch &beats, CaptionController &captions, CountsNotice &notice)
{
    const auto correction = [&form, &beats,
                             &notice](const QString &text,
                                      std::function<Beats::Grid(const Beats::Grid &)> change) {
        // The change is captured by value: the entry runs long after addGridMenu has returned. The
        // grid is read at the click, so the correction bears on the variant chosen then.
        form.VariantsMenu->addEntry(text, [&beats, &notice, change] {
            if (beats.grid().isEmpty()) {
                notice.show(TForm1::tr("Pas de pulsation à corriger pour cette variante."));
                return;
            }
            apply(beats, notice, change(beats.grid()));
        });
    };
    correction(TForm1::tr("Tempo double"), [](const Beats::Grid &g) { return g.doubled(); });
    correction(TForm1::tr("Tempo moitié"), [](const Beats::Grid &g) { return g.halved(); });
    correction(TForm1::tr("Mesure à 3 temps"), [](const Beats::Grid &g) { return g.withMetre(3); });
    correction(TForm1::tr("Mesure à 4 temps"), [](const Beats::Grid &g) { return g.withMetre(4); });
    form.VariantsMenu->addEntry(
        TForm1::tr("Pulsation depuis les temps tapés"), [&form, &beats, &captions, &notice] {
            const WindowState now = form.state();
            if (beats.wav().isEmpty())
                return;
            // The taps are kept by cue file, so the name is built from the choice at the moment of
            // the click.
            const QList<int> taps =
                captions.taps.taps(Library::cueFileName(now.folder, now.music, now.variant));
            const int length = beats.lengthMs();
            const Beats::Grid &found = beats.grid();
            // A negative length counts as 0. The bar keeps the found grid's metre, or takes 4
            // beats when there is none.
            const Beats::TapGrid tapped =
                Beats::gridFromTapsMs(taps, found, std::max(0, length) / 1000.0,
                                      found.beatsPerBar() > 0 ? found.beatsPerBar() : 4);
            if (tapped.grid.isEmpty()) {
                notice.show(tapped.reason);
                return;
            }
            apply(beats, notice, tapped.grid);
        });
}
