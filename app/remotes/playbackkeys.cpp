// SPDX-License-Identifier: GPL-3.0-or-later
#include "playbackkeys.h"

#include <app/access/keyboardaccess.h>
#include <app/window/unit1.h>
#include <app/window/windowdescription.h>

#include <toolkit/guard.h>

#include <QShortcut>

void addPlaybackKeys(TForm1 &form)
{
    const auto bind = [&form](QKeyCombination key, auto action) {
        auto *shortcut = new QShortcut(QKeySequence(key), &form);
        // Held down, a key toggles once.
        shortcut->setAutoRepeat(false);
        QObject::connect(shortcut, &QShortcut::activated, &form,
                         [action] { Toolkit::runGuarded(action); });
    };
    // Through RemoteClick (a second press that comes too soon may be refused); started from the
    // keyboard, a play leaves the focus where the user works.
    const auto click = [&form] { clickKeepingFocus(form); };
    const auto stop = [&form] {
        if (form.state().playing)
            form.RemoteClick(&form);
    };
    // A keyboard's play key arrives as MediaPlay; the other two come from headsets and remotes.
    // Some remotes send Shift+F5 for their start button.
    for (Qt::Key key :
         {Qt::Key_F5, Qt::Key_MediaPlay, Qt::Key_MediaTogglePlayPause, Qt::Key_MediaPause})
        bind(QKeyCombination(key), click);
    bind(QKeyCombination(Qt::ShiftModifier, Qt::Key_F5), click);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_MediaStop})
        bind(QKeyCombination(key), stop);

    addToDescription(form,
                     TForm1::tr("La touche F5 ou la touche de lecture du clavier lance ou "
                                "arrête la lecture, Échap l'arrête"));
}
