// SPDX-License-Identifier: GPL-3.0-or-later
#include "unit1.h"

#include "layout.h"
#include "listmenu.h"

#include <audio/mediaplayer.h>
#include <browser/fichiers.h>
#include <browser/repertoires.h>
#include <browser/startupscan.h>
#include <library/liste.h>
#include <toolkit/edit.h>
#include <toolkit/guard.h>
#include <toolkit/label.h>
#include <toolkit/listbox.h>
#include <toolkit/memo.h>
#include <toolkit/progressbar.h>
#include <toolkit/stringlist.h>
#include <toolkit/updown.h>

#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <optional>

namespace Unit1 {
QByteArray Repertoire;
QByteArray Musique;
QByteArray Vitesse;
int Debut = 0;
int Joue = 0;
int Souris_x = 0;
int Souris_y = 0;
int Attente_souris = NotSeenMoving;
int Attente_horloge = ClockTicks;
TRepertoires *Repertoires = nullptr;
TFichiers *Fichiers = nullptr;

void resetState()
{
    Repertoire.clear();
    Musique.clear();
    Vitesse.clear();
    Debut = 0;
    Joue = 0;
    Souris_x = 0;
    Souris_y = 0;
    Attente_souris = NotSeenMoving;
    Attente_horloge = ClockTicks;
}
} // namespace Unit1

using namespace Unit1;
using Toolkit::guarded;

TForm1 *Form1 = nullptr;

namespace {

QFont fontOf(const QString &family, int points, bool bold = false, bool italic = false)
{
    QFont f(family, points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

const QString SansSerif = QStringLiteral("MS Sans Serif");
const QString Arial = QStringLiteral("Arial");

// Paints a control's background in the button face, the window's own colour.
void useButtonFace(QWidget *w)
{
    QPalette p = w->palette();
    const QColor face = p.color(QPalette::Button);
    p.setColor(QPalette::Window, face);
    p.setColor(QPalette::Base, face);
    w->setPalette(p);
}

} // namespace

TForm1::TForm1(std::unique_ptr<Audio::AudioOutput> output, QWidget *owner)
    : Toolkit::TForm(owner)
{
    buildControls(std::move(output));
    bindEvents();

    Repertoires = new TRepertoires(this);
    Fichiers = new TFichiers(this);
    Repertoires->setObjectName(QStringLiteral("Repertoires"));
    Fichiers->setObjectName(QStringLiteral("Fichiers"));
    Fichiers->setSorted(true);
    Repertoires->Liste_fichiers = Fichiers;
    Repertoires->Edit_chemin = Edit_repertoire;
    Fichiers->Edit_nom = Edit_fichiers;
    useButtonFace(Repertoires);
    useButtonFace(Fichiers);
    for (QWidget *w : {static_cast<QWidget *>(Repertoires), static_cast<QWidget *>(Fichiers)}) {
        QFont f = font();
        f.setPointSize(12);
        f.setBold(true);
        f.setItalic(false);
        f.setUnderline(false);
        f.setStrikeOut(false);
        w->setFont(f);
    }
    Repertoires->setAccessibleName(tr("Dossiers"));
    // The tree's header is hidden, yet a screen reader may read its column's name.
    Repertoires->setHeaderLabel(tr("Dossiers"));
    Repertoires->setAttribute(Qt::WA_NoMousePropagation);
    Fichiers->setAttribute(Qt::WA_NoMousePropagation);
    Fichiers->setAccessibleName(tr("Musiques"));
    QWidget::setTabOrder(ButtonTemps, Repertoires);
    QWidget::setTabOrder(Repertoires, Fichiers);
    // Their entries come from the parts that open them (assembleWindow).
    VariantsMenu = new ListMenu(ListBoxVitesse, ListMenu::OnRows);
    VariantsMenu->setObjectName(QStringLiteral("VariantsMenu"));
    MusicsMenu = new ListMenu(Fichiers, ListMenu::Anywhere);
    MusicsMenu->setObjectName(QStringLiteral("MusicsMenu"));

    if (!Liste)
        Liste = new Toolkit::TStringList;
    Liste->Clear();

    scanWorkingDirectory(*Repertoires);
    useDiskWorker();

    setWindowState(Qt::WindowMaximized);
    Musique.clear();
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
    Repertoires = nullptr;
    Fichiers = nullptr;
}

void TForm1::buildControls(std::unique_ptr<Audio::AudioOutput> output)
{
    setWindowTitle(QStringLiteral("Velmaro"));
    setGeometry(156, 145, 668, 521);
    useButtonFace(this);
    setAutoFillBackground(true);
    setFont(fontOf(SansSerif, 10));

    // Makes a control of the form description, in its order: its name, its place at design (the
    // layout replaces it), its font (none: the window's) and its accessible name (none: Qt's,
    // which takes the caption).
    const auto make = [this]<class Control>(Control *&control, const char *name, const QRect &place,
                                            const std::optional<QFont> &font = {},
                                            const QString &accessibleName = {}) {
        control = new Control(this);
        control->setObjectName(QLatin1String(name));
        control->setGeometry(place);
        if (font)
            control->setFont(*font);
        if (!accessibleName.isEmpty())
            control->setAccessibleName(accessibleName);
    };
    make(Label_Nom_de_la_musique, "Label_Nom_de_la_musique", {8, 8, 11, 15},
         fontOf(Arial, 6, true));
    make(Label_Joue, "Label_Joue", {8, 184, 21, 20}, fontOf(SansSerif, 12, false, true));
    make(LabelHorloge, "LabelHorloge", {504, 8, 131, 60}, fontOf(Arial, 40));
    make(ListBoxVitesse, "ListBoxVitesse", {280, 288, 369, 185}, fontOf(SansSerif, 12, true),
         tr("Variantes"));
    make(ProgressBar, "ProgressBar", {8, 208, 641, 33}, std::nullopt, tr("Position de lecture"));
    MediaPlayer =
        output ? new Audio::TMediaPlayer(std::move(output), this) : new Audio::TMediaPlayer(this);
    MediaPlayer->setObjectName(QStringLiteral("MediaPlayer"));
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    make(ButtonDebut, "ButtonDebut", {576, 176, 57, 25}, fontOf(Arial, 12, true));
    make(ButtonDefaut, "ButtonDefaut", {576, 144, 73, 25}, fontOf(SansSerif, 8));
    make(Publicite, "Publicite", {40, 8, 265, 145}, fontOf(SansSerif, 12, false, true),
         tr("À propos de Velmaro"));
    make(Edit_fichiers, "Edit_fichiers", {280, 248, 369, 32}, fontOf(SansSerif, 14),
         tr("Musique choisie"));
    make(Edit_repertoire, "Edit_repertoire", {8, 248, 265, 32}, fontOf(SansSerif, 14),
         tr("Dossier choisi"));
    make(UpDownDebut, "UpDownDebut", {633, 176, 17, 25}, std::nullopt, tr("Point de départ"));
    make(ButtonTemps, "ButtonTemps", {576, 112, 73, 25});
    make(Label_Programme, "Label_Programme", {8, 78, 480, 20}, fontOf(SansSerif, 12, true));

    // What a sighted user sees at once and a screen reader user would not find out.
    Label_Nom_de_la_musique->setAccessibleDescription(
        tr("Titre de la musique choisie, pendant la lecture le texte en cours"));
    LabelHorloge->setAccessibleDescription(tr("Horloge"));
    Label_Programme->setAccessibleDescription(
        tr("Programme du cours : l'exercice en attente ou en cours, et le temps qui reste"));
    ProgressBar->setAccessibleDescription(
        tr("Un clic sur la barre choisit le point de départ de la lecture"));
    ButtonDebut->setAccessibleDescription(
        tr("Point de départ de la lecture, en pourcentage de la longueur de la musique, "
           "un clic prend la position en cours"));
    ButtonDefaut->setAccessibleDescription(
        tr("Fait de la variante choisie la variante par défaut de la musique"));
    UpDownDebut->setAccessibleDescription(
        tr("Les flèches haut et bas avancent ou reculent le point de départ d'environ un pour "
           "cent de la musique"));
    ButtonTemps->setAccessibleDescription(tr("Affiche la position de lecture en secondes"));

    Label_Nom_de_la_musique->setCaption(QStringLiteral("   "));
    Label_Joue->setCaption(QStringLiteral("   "));
    Label_Joue->hide();
    Label_Programme->hide();
    LabelHorloge->setCaption(QStringLiteral("20:00"));
    // Until its text next changes the clock keeps the layout's 45 pixels, less than its font
    // needs: centring keeps the digits whole meanwhile.
    LabelHorloge->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Windowed controls lie above the labels; among the labels a later one lies above.
    LabelHorloge->lower();
    Label_Joue->lower();
    Label_Nom_de_la_musique->lower();
    // Shown only while a plan is open, in the lower part of the title band that a title of one
    // line leaves free: above the title label.
    Label_Programme->raise();

    ProgressBar->setMax(100);
    Timer->setInterval(TickInterval);
    ButtonDebut->setText(QStringLiteral("Début"));
    ButtonDefaut->setText(QStringLiteral("Par défaut"));
    ButtonDefaut->setEnabled(false);
    Publicite->setLines({QStringLiteral(" Velmaro"), QStringLiteral("     Version 1.01"),
                         QStringLiteral("       Juin 2015"), QString(),
                         QStringLiteral("https://example.org/velmaro"),
                         QStringLiteral("Pour les cours de danse")});
    UpDownDebut->setMin(0);
    UpDownDebut->setPosition(0);
    ButtonTemps->setText(QStringLiteral("Temps"));
    ButtonTemps->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{ListBoxVitesse, Publicite, Edit_fichiers,
                                                       Edit_repertoire})
        useButtonFace(w);
    for (QPushButton *b : {ButtonDebut, ButtonDefaut, ButtonTemps})
        b->setAutoDefault(false);

    // Clicks on the controls stay theirs, also on a disabled button, which Qt would otherwise
    // hand on to the window as a click on its background; the clock takes its clicks and does
    // nothing with them.
    for (QWidget *w : std::initializer_list<QWidget *>{
             LabelHorloge, ListBoxVitesse, ProgressBar, ButtonDebut, ButtonDefaut, Publicite,
             Edit_fichiers, Edit_repertoire, UpDownDebut, ButtonTemps})
        w->setAttribute(Qt::WA_NoMousePropagation);

    QWidget::setTabOrder(ListBoxVitesse, ButtonDebut);
    QWidget::setTabOrder(ButtonDebut, ButtonDefaut);
    QWidget::setTabOrder(ButtonDefaut, Publicite);
    QWidget::setTabOrder(Publicite, Edit_fichiers);
    QWidget::setTabOrder(Edit_fichiers, Edit_repertoire);
    QWidget::setTabOrder(Edit_repertoire, UpDownDebut);
    QWidget::setTabOrder(UpDownDebut, ButtonTemps);
    ListBoxVitesse->setFocus();
}

void TForm1::bindEvents()
{
    using Toolkit::UpDownDirection;
    connect(ListBoxVitesse, &Toolkit::TListBox::MouseDown, this,
            guarded([this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
                ListBoxVitesseMouseDown(ListBoxVitesse, b, s, x, y);
            }));
    connect(ProgressBar, &Toolkit::TProgressBar::MouseDown, this,
            guarded([this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
                ProgressBarMouseDown(ProgressBar, b, s, x, y);
            }));
    connect(Timer, &QTimer::timeout, this, guarded([this] { TimerTimer(Timer); }));
    connect(ButtonDebut, &QPushButton::clicked, this,
            guarded([this] { ButtonDebutClick(ButtonDebut); }));
    connect(ButtonDefaut, &QPushButton::clicked, this,
            guarded([this] { ButtonDefautClick(ButtonDefaut); }));
    connect(Edit_fichiers, &Toolkit::TEdit::Change, this,
            guarded([this] { Edit_fichiersChange(Edit_fichiers); }));
    connect(Edit_repertoire, &Toolkit::TEdit::Change, this,
            guarded([this] { Edit_repertoireChange(Edit_repertoire); }));
    connect(UpDownDebut, &Toolkit::TUpDown::ChangingEx, this,
            guarded([this](bool &allow, int value, UpDownDirection direction) {
                UpDownDebutChangingEx(UpDownDebut, allow, value, direction);
            }));
    connect(ButtonTemps, &QPushButton::clicked, this,
            guarded([this] { ButtonTempsClick(ButtonTemps); }));
    Timer->start();
}

QSize TForm1::outerSize() const
{
    // While minimised, the window answers with the size it will come back to.
    if (isMinimized() && normalGeometry().isValid())
        return normalGeometry().size() + (frameGeometry().size() - geometry().size());
    return frameGeometry().size();
}

void TForm1::showMaximisedOnScreen()
{
    // Without a window manager showMaximized() alone leaves the window at its normal size.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
}

bool TForm1::event(QEvent *e)
{
    const bool result = Toolkit::TForm::event(e);
    switch (e->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::WindowStateChange:
        // The outer size changes with the client size, and also when the frame arrives.
        layOutIfResized();
        break;
    default:
        break;
    }
    return result;
}

void TForm1::layOutIfResized()
{
    const QSize outer = outerSize();
    if (outer == m_laidOut)
        return;
    m_laidOut = outer;
    Toolkit::runGuarded([this] { FormResize(this); });
}

void TForm1::FormResize(QObject *)
{
    const QSize outer = outerSize();
    const Layout places = layoutFor(outer.width(), outer.height());
    const auto place = [](QWidget *control, const QRect &r) {
        // Before the browser's two controls exist (a resize while the window is being built).
        if (control)
            control->setGeometry(r.x(), r.y(), std::max(0, r.width()), std::max(0, r.height()));
    };
    place(LabelHorloge, places.LabelHorloge);
    place(ButtonDebut, places.ButtonDebut);
    place(UpDownDebut, places.UpDownDebut);
    place(ButtonDefaut, places.ButtonDefaut);
    place(ButtonTemps, places.ButtonTemps);
    place(ProgressBar, places.ProgressBar);
    place(Label_Joue, places.Label_Joue);
    place(Repertoires, places.Repertoires);
    place(Edit_repertoire, places.Edit_repertoire);
    place(Fichiers, places.Fichiers);
    place(Edit_fichiers, places.Edit_fichiers);
    place(ListBoxVitesse, places.ListBoxVitesse);
    place(Label_Nom_de_la_musique, places.Label_Nom_de_la_musique);
    place(Label_Programme, places.Label_Programme);
}
