// SPDX-License-Identifier: GPL-3.0-or-later
#include "assembly.h"

#include "modules.h"

#include <app/access/announcements.h>
#include <app/access/keyboardaccess.h>
#include <app/captions/captioncontroller.h>
#include <app/counts/countedstart.h>
#include <app/counts/counts.h>
#include <app/lessonplan/planmenus.h>
#include <app/lessonplan/planrun.h>
#include <app/phoneremote/phonefactory.h>
#include <app/remotes/mprisbridge.h>
#include <app/remotes/playbackkeys.h>
#include <app/tempo/tempocontrols.h>
#include <app/variants/variantentries.h>
#include <app/window/unit1.h>

WindowParts assembleWindow(TForm1 &form)
{
    WindowParts parts;
    // In this order: each adds its entries to the variants' and the musics' menus.
    Importer *importer = addVariantEntries(form);
    parts.captions = new CaptionController(&form);
    // The keys and what a screen reader is told first: the window's description begins with
    // the keys.
    addPlaybackKeys(form);
    auto *spoken = new PlaybackAnnouncements(form, parts.captions);
    addKeyboardAccess(form, *spoken, parts.captions);
    addTempoControls(form, *spoken);
    const Counts counts = addCounts(form, *parts.captions, importer);
    parts.counts = counts.display;
    parts.plan = new PlanRun(form);
    // An item with a count-in starts as Ctrl+F5 does, its GO already accepted.
    parts.plan->setCountIn(
        [start = counts.start](int beats) { return start->goCounted(beats, false); });
    addPlanMenus(form, *parts.plan);
    return parts;
}

Remotes::Remotes() = default;
Remotes::Remotes(Remotes &&) noexcept = default;
Remotes::~Remotes()
{
    // The phone's page goes first: it reads the state the bus is shown.
    phone.reset();
    mpris.reset();
}

Remotes assembleRemotes(TForm1 &form, const WindowParts &parts)
{
    Remotes remotes;
    remotes.mpris = startMprisBridge(form, parts.plan);
    QString why;
    QObject *module = loadModule(QStringLiteral("velmaro-phone"), &why);
    if (auto *phones = qobject_cast<PhoneRemoteFactory *>(module))
        remotes.phone =
            phones->makePhoneRemote(form, remotes.mpris->state(), parts.plan, parts.counts);
    else if (module)
        why = QStringLiteral("son module n'est pas celui de cette version du programme");
    if (!remotes.phone)
        qWarning("velmaro : pas de télécommande par téléphone (%s).", qUtf8Printable(why));
    return remotes;
}
