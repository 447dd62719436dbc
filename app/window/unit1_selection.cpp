// SPDX-License-Identifier: GPL-3.0-or-later
// The current selection: the chosen music and variant, and the big title.
#include "title.h"
#include "unit1.h"
#include <spoken/spokenvariant.h>

#include <audio/mediaplayer.h>
#include <fsworker/asker.h>
#include <library/naming.h>
#include <library/variants.h>
#include <toolkit/edit.h>
#include <toolkit/label.h>
#include <toolkit/listbox.h>
#include <toolkit/memo.h>
#include <toolkit/text.h>

#include <QPushButton>

using namespace Unit1;
using namespace Spoken;

void TForm1::Affiche_titre(QByteArray text)
{
    if (text == "*")
        text = Library::musicTitle(Musique, Vitesse);
    const QString caption = Toolkit::decodeText(text);
    Label_Nom_de_la_musique->setCaption(caption);
    const int characters = int(caption.toUcs4().size());
    QFont f = Label_Nom_de_la_musique->font();
    // A title wider in characters than the window in pixels would get 0 points, which no font
    // has: it is drawn at the smallest size instead.
    f.setPointSize(std::max(1, titlePointSize(characters, outerWidth())));
    Label_Nom_de_la_musique->setLabelFont(f);
}

void TForm1::listVariants()
{
    Liste_vitesses(Repertoire, Musique,
                   {[this] { ButtonDefaut->setEnabled(true); }, [this] { ListBoxVitesse->Clear(); },
                    [this](const QByteArray &v) { ListBoxVitesse->Add(v, spokenVariant(v)); }});
}

void TForm1::ListBoxVitesseMouseDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    chooseListedVariant();
}

void TForm1::chooseListedVariant()
{
    // A tempo set live belongs to the music it was set on.
    setTempo(Audio::NormalTempo);
    const int selected = ListBoxVitesse->ItemIndex();
    if (selected < 0)
        Vitesse = ListBoxVitesse->Count() > 0 ? ListBoxVitesse->Items(0) : QByteArray();
    else
        Vitesse = ListBoxVitesse->Items(selected);
    Affiche_titre("*");
    if (!Musique.isEmpty()) {
        // Its header read now, off the window's thread: the start finds it open.
        FsWorker::Action prepare;
        prepare.prepare = Library::wavFileName(Repertoire, Musique, Vitesse);
        m_disk->prefetch(prepare);
    }
    Debut = 0;
    m_startMs = -1;
    ButtonDebut->setText(QStringLiteral("Début"));
    Q_EMIT Changed();
}

void TForm1::Edit_fichiersChange(QObject *)
{
    Repertoire = Edit_repertoire->Text();
    Musique = Edit_fichiers->Text();
    Publicite->hide();
    listVariants();
    ListBoxVitesseMouseDown(nullptr, Qt::LeftButton, Qt::NoModifier, 0, 0);
}

void TForm1::Edit_repertoireChange(QObject *)
{
    Musique.clear();
    Edit_fichiers->setText(QByteArray());
    ButtonDefaut->setEnabled(false);
    Q_EMIT Changed();
}
