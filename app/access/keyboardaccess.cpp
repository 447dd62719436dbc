// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboardaccess.h"

#include "announcements.h"
#include <app/captions/captioncontroller.h>
#include <app/captions/tapnotice.h>
#include <app/window/unit1.h>
#include <app/window/windowdescription.h>
#include <spoken/spokentext.h>
#include <spoken/spokenvariant.h>

#include <browser/fichiers.h>
#include <browser/repertoires.h>
#include <toolkit/edit.h>
#include <toolkit/guard.h>
#include <toolkit/listbox.h>
#include <toolkit/memo.h>
#include <toolkit/updown.h>

#include <QApplication>
#include <QPushButton>
#include <QShortcut>
#include <QTime>

#include <memory>

using namespace Spoken;

namespace {

// The first row that holds text, or -1.
int rowOf(const Toolkit::TListBox &list, const QByteArray &text)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i) == text)
            return i;
    return -1;
}

// The chosen variant's row is said to be chosen, after its name.
void markChosenVariant(TForm1 &form)
{
    Toolkit::TListBox &list = *form.ListBoxVitesse;
    const WindowState now = form.state();
    // The first variant that the music's field chooses on the way to another is not told.
    if (now.choosing)
        return;
    const int chosen = now.music.isEmpty() ? -1 : rowOf(list, now.variant);
    for (int i = 0; i < list.Count(); ++i)
        list.setDescription(i, i == chosen ? TForm1::tr("choisie") : QString());
}

// The notice after a play with presses of Temps comes in the round after Par défaut.
void placeNotice(TForm1 &form, const CaptionController *captions)
{
    const TapNotice *notice = captions ? captions->notice.data() : nullptr;
    if (!notice || !notice->isVisible())
        return;
    QWidget::setTabOrder(form.ButtonDefaut, notice->openButton);
    QWidget::setTabOrder(notice->openButton, notice->closeButton);
}

QString startPointText(const QPushButton &debut)
{
    const QString caption = debut.text();
    return caption == QStringLiteral("Début") ? TForm1::tr("Point de départ au début")
                                              : TForm1::tr("Point de départ %1").arg(caption);
}

} // namespace

void addKeyboardAccess(TForm1 &form, PlaybackAnnouncements &spoken,
                       const CaptionController *captions)
{
    // The order in which the teacher works: where the music is, which, how, from where; then
    // what she reads.
    const QList<QWidget *> order{form.folderTree(), form.musicList(),     form.ListBoxVitesse,
                                 form.ButtonDebut,  form.UpDownDebut,     form.ButtonTemps,
                                 form.ButtonDefaut, form.Edit_repertoire, form.Edit_fichiers,
                                 form.Publicite};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    Toolkit::TListBox *variants = form.ListBoxVitesse;
    QObject::connect(variants, &Toolkit::TListBox::Pressed, &form,
                     Toolkit::guarded([&form, &spoken, variants] {
                         form.chooseVariantRow(variants->ItemIndex());
                         // An empty list (no piece chosen) chooses nothing worth telling.
                         if (variants->Count() > 0)
                             spoken.say(spokenChosenVariant(form.state().variant));
                     }));
    // As a right press, which chooses the row before its menu opens.
    QObject::connect(
        variants, &Toolkit::TListBox::MenuKey, &form,
        Toolkit::guarded([&form, variants] { form.chooseVariantRow(variants->ItemIndex()); }));
    QObject::connect(&form, &TForm1::Changed, &form, [&form, captions] {
        markChosenVariant(form);
        placeNotice(form, captions);
    });
    variants->setRowOnFocus([&form, variants] {
        const WindowState now = form.state();
        return now.music.isEmpty() ? -1 : rowOf(*variants, now.variant);
    });
    TFichiers *musics = form.musicList();
    musics->setRowOnFocus([&form, musics] {
        const WindowState now = form.state();
        return now.music.isEmpty() ? -1 : rowOf(*musics, now.music);
    });

    // After the window's own handlers, which have moved the start point and written it.
    const auto sayStartPoint = [&form, &spoken] { spoken.say(startPointText(*form.ButtonDebut)); };
    QObject::connect(form.UpDownDebut, &Toolkit::TUpDown::ChangingEx, &form, sayStartPoint);
    QObject::connect(form.ButtonDebut, &QPushButton::clicked, &form, sayStartPoint);

    // Par défaut marks the chosen variant, then lists the variants again and takes the first:
    // what was marked is told.
    auto marked = std::make_shared<QByteArray>();
    QObject::connect(form.ButtonDefaut, &QPushButton::pressed, &form,
                     [&form, marked] { *marked = form.state().variant; });
    QObject::connect(form.ButtonDefaut, &QPushButton::clicked, &form, [&form, &spoken, marked] {
        // A rename that failed is passed over in silence: the list, read again, says whether
        // the variant now stands as the default (its name after a blank).
        QByteArray name = *marked;
        while (name.startsWith(' '))
            name.remove(0, 1);
        const bool done = name.isEmpty() || rowOf(*form.ListBoxVitesse, ' ' + name) >= 0;
        const QString spokenName = spokenVariant(marked->trimmed());
        spoken.say(done ? TForm1::tr("%1 marquée par défaut").arg(spokenName)
                        : TForm1::tr("%1 n'a pas été marquée par défaut").arg(spokenName));
    });

    auto *clock = new QShortcut(QKeySequence(Qt::Key_F9), &form);
    QObject::connect(clock, &QShortcut::activated, &form, [&spoken] {
        const QTime now = QTime::currentTime();
        spoken.say(spokenClock(now.hour(), now.minute()));
    });

    addToDescription(form,
                     TForm1::tr("F9 dit l'heure. Tab passe d'une liste à l'autre, "
                                "Entrée ou Espace choisit la variante, les flèches haut et "
                                "bas déplacent le point de départ, la touche Menu ouvre le "
                                "menu d'une liste"));
    addToDescription(form,
                     TForm1::tr("Un clic sur le fond de la fenêtre, sur le titre ou sur la "
                                "ligne de lecture lance la variante choisie, un nouveau "
                                "clic l'arrête"),
                     DescriptionPlace::Last);
}

void clickKeepingFocus(TForm1 &form)
{
    // The music list hands the focus it is given to where the focus is: it stays there.
    QWidget *focus = QApplication::focusWidget();
    const bool keep = focus && focus != form.musicList() && form.isAncestorOf(focus);
    if (keep)
        form.musicList()->setFocusProxy(focus);
    Toolkit::runGuarded([&form] { form.RemoteClick(&form); });
    if (keep)
        form.musicList()->setFocusProxy(nullptr);
}
