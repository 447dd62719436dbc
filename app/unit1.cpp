/*
 * Builds the player's main window, connects its controls to their handlers, and lays them out
 * again when its outer size changes. The constructor makes the fixed controls first, then the
 * folder tree and the music list, which are linked to them, then scans the working folder and adds
 * the playback keys and announcements. Resize, move, show and state events go through event to
 * layOutIfResized, which calls FormResize only for a new outer size. The variables in Unit1 belong
 * to the program and not to a window, so two windows would share them.
 */
#include "unit1.h"

#include "announcements.h"
#include "layout.h"
#include "playbackkeys.h"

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

#include <array>

namespace Unit1 {
QByteArray Repertoire;
QByteArray Musique;
QByteArray Vitesse;
int Debut = 0;
int Joue = 0;
int Souris_x = 0;
int Souris_y = 0;
int Attente_souris = 2147483647;
int Attente_horloge = 10;
// Both are set by the window's constructor and null before it and after its destructor, so code
// that may run outside that span has to test them, as FormResize does.
TRepertoires *Repertoires = nullptr;
TFichiers *Fichiers = nullptr;

// Repeats the initial values from the definitions above, so a new initial value has to be changed
// in both places. The two control pointers are left alone, as they follow the window's life.
void resetState()
{
    Repertoire.clear();
    Musique.clear();
    Vitesse.clear();
    Debut = 0;
    Joue = 0;
    Souris_x = 0;
    Souris_y = 0;
    Attente_souris = 2147483647;
    Attente_horloge = 10;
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
    // Plain widgets paint their background with Window, lists and text fields with Base, so both
    // are set. The colour is read once: a later change of the application's palette does not alter
    // the roles set here.
    p.setColor(QPalette::Window, face);
    p.setColor(QPalette::Base, face);
    w->setPalette(p);
}

} // namespace

TForm1::TForm1(QWidget *owner)
    : Toolkit::TForm(owner)
{
    // Comes first, as the lines below use Edit_repertoire, Edit_fichiers and ButtonTemps, which it
    // creates.
    buildControls();

    Repertoires = new TRepertoires(this);
    Fichiers = new TFichiers(this);
    Repertoires->setObjectName(QStringLiteral("Repertoires"));
    Fichiers->setObjectName(QStringLiteral("Fichiers"));
    Fichiers->setSorted(true);
    // Linked before the scan below, so that the tree and the list have their partners by the time
    // the tree is handed over.
    Repertoires->Liste_fichiers = Fichiers;
    Repertoires->Edit_chemin = Edit_repertoire;
    Fichiers->Edit_nom = Edit_fichiers;
    useButtonFace(Repertoires);
    useButtonFace(Fichiers);
    for (QWidget *w : {static_cast<QWidget *>(Repertoires), static_cast<QWidget *>(Fichiers)}) {
        // Starts from the window's own font, set in buildControls, so the family stays the same
        // and only size and style differ.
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
    // Carries on the chain that buildControls ends at ButtonTemps; the tree and the list did not
    // exist yet there.
    QWidget::setTabOrder(ButtonTemps, Repertoires);
    QWidget::setTabOrder(Repertoires, Fichiers);

    // Made once and afterwards only emptied. The destructor leaves it in place, so a window
    // created later finds the same list object.
    if (!Liste)
        Liste = new Toolkit::TStringList;
    Liste->Clear();

    scanWorkingDirectory(*Repertoires);

    setWindowState(Qt::WindowMaximized);
    // The edits' Change handlers are already connected during the scan. Whatever a handler may
    // have stored here by then, the window starts with no music chosen.
    Musique.clear();

    // After buildControls, whose setAccessibleDescription would replace the sentence about the
    // keys that this adds.
    addPlaybackKeys(*this);
    new PlaybackAnnouncements(*this);
}

TForm1::~TForm1()
{
    // Leaves Form1 alone when it points to another window.
    if (Form1 == this)
        Form1 = nullptr;
    // The tree and the list are children, deleted by the base class after this body has run.
    // Clearing the pointers now lets later code see null instead of a deleted control.
    Repertoires = nullptr;
    Fichiers = nullptr;
}

// The positions given here are starting values: FormResize replaces them for the controls in its
// table. Publicite is not in that table and keeps the place it gets here.
void TForm1::buildControls()
{
    setWindowTitle(QStringLiteral("Velmaro"));
    setGeometry(156, 145, 668, 521);
    useButtonFace(this);
    setAutoFillBackground(true);
    setFont(fontOf(SansSerif, 10));
    // What a sighted user sees at once and a screen reader user would not find out.
    setAccessibleDescription(
        tr("Un clic sur le fond de la fenêtre, sur le titre ou sur la ligne de lecture lance "
           "la variante choisie ; un nouveau clic l'arrête"));

    Label_Nom_de_la_musique = new Toolkit::TLabel(this);
    Label_Nom_de_la_musique->setObjectName(QStringLiteral("Label_Nom_de_la_musique"));
    Label_Nom_de_la_musique->setGeometry(8, 8, 11, 15);
    Label_Nom_de_la_musique->setFont(fontOf(Arial, 6, true));
    Label_Nom_de_la_musique->setCaption(QStringLiteral("   "));
    Label_Nom_de_la_musique->setAccessibleDescription(
        tr("Titre de la musique choisie ; pendant la lecture, le texte en cours"));

    Label_Joue = new Toolkit::TLabel(this);
    Label_Joue->setObjectName(QStringLiteral("Label_Joue"));
    Label_Joue->setGeometry(8, 184, 21, 20);
    Label_Joue->setFont(fontOf(SansSerif, 12, false, true));
    Label_Joue->setCaption(QStringLiteral("   "));
    Label_Joue->hide();

    LabelHorloge = new Toolkit::TLabel(this);
    LabelHorloge->setObjectName(QStringLiteral("LabelHorloge"));
    LabelHorloge->setGeometry(504, 8, 131, 60);
    LabelHorloge->setFont(fontOf(Arial, 40));
    LabelHorloge->setCaption(QStringLiteral("20:00"));
    LabelHorloge->setAccessibleDescription(tr("Horloge"));
    // The clock takes its clicks and does nothing with them.
    LabelHorloge->setAttribute(Qt::WA_NoMousePropagation);
    // Until its text next changes the clock keeps the layout's 45 pixels, less than its font
    // needs: centring keeps the digits whole meanwhile.
    LabelHorloge->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Windowed controls lie above the labels; among the labels a later one lies above.
    LabelHorloge->lower();
    // Each call sends its label to the very bottom, so the last one lowered lies lowest: from the
    // bottom up the title, the play line, the clock. Where labels overlap, this order decides
    // which is seen and which takes the click. Controls created after this point go on top by
    // themselves.
    Label_Joue->lower();
    Label_Nom_de_la_musique->lower();

    ListBoxVitesse = new Toolkit::TListBox(this);
    ListBoxVitesse->setObjectName(QStringLiteral("ListBoxVitesse"));
    ListBoxVitesse->setGeometry(280, 288, 369, 185);
    ListBoxVitesse->setFont(fontOf(SansSerif, 12, true));
    ListBoxVitesse->setAccessibleName(tr("Variantes"));
    useButtonFace(ListBoxVitesse);
    // As with the other connections below, the handler gets its own control as the sender and runs
    // inside guarded; a new connection should do the same, as Qt does not support exceptions
    // thrown through its signals.
    connect(ListBoxVitesse, &Toolkit::TListBox::MouseDown, this,
            guarded([this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
                ListBoxVitesseMouseDown(ListBoxVitesse, b, s, x, y);
            }));

    ProgressBar = new Toolkit::TProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(8, 208, 641, 33);
    ProgressBar->setMax(100);
    ProgressBar->setAccessibleName(tr("Position de lecture"));
    ProgressBar->setAccessibleDescription(
        tr("Un clic sur la barre choisit le point de départ de la lecture"));
    connect(ProgressBar, &Toolkit::TProgressBar::MouseDown, this,
            guarded([this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
                ProgressBarMouseDown(ProgressBar, b, s, x, y);
            }));

    MediaPlayer = new Audio::TMediaPlayer(this);
    MediaPlayer->setObjectName(QStringLiteral("MediaPlayer"));

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, guarded([this] { TimerTimer(Timer); }));
    // Ticks ten times a second from now on, whether or not music plays, so TimerTimer must cope
    // with an idle window. Ticks arrive through the event loop, not in the middle of the code
    // here.
    Timer->start();

    ButtonDebut = new QPushButton(QStringLiteral("Début"), this);
    ButtonDebut->setObjectName(QStringLiteral("ButtonDebut"));
    ButtonDebut->setGeometry(576, 176, 57, 25);
    ButtonDebut->setFont(fontOf(Arial, 12, true));
    ButtonDebut->setAccessibleDescription(
        tr("Point de départ de la lecture, en pourcentage de la longueur de la musique ; "
           "un clic prend la position en cours"));
    connect(ButtonDebut, &QPushButton::clicked, this,
            guarded([this] { ButtonDebutClick(ButtonDebut); }));

    ButtonDefaut = new QPushButton(QStringLiteral("Par défaut"), this);
    ButtonDefaut->setObjectName(QStringLiteral("ButtonDefaut"));
    ButtonDefaut->setGeometry(576, 144, 73, 25);
    ButtonDefaut->setFont(fontOf(SansSerif, 8));
    ButtonDefaut->setEnabled(false);
    ButtonDefaut->setAccessibleDescription(
        tr("Fait de la variante choisie la variante par défaut de la musique"));
    connect(ButtonDefaut, &QPushButton::clicked, this,
            guarded([this] { ButtonDefautClick(ButtonDefaut); }));

    Publicite = new Toolkit::TMemo(this);
    Publicite->setObjectName(QStringLiteral("Publicite"));
    Publicite->setGeometry(40, 8, 265, 145);
    Publicite->setFont(fontOf(SansSerif, 12, false, true));
    useButtonFace(Publicite);
    Publicite->setLines({QStringLiteral(" Velmaro"), QStringLiteral("     Version 1.01"),
                         QStringLiteral("       Juin 2015"), QString(),
                         QStringLiteral("https://example.org/velmaro"),
                         QStringLiteral("Pour les cours de danse")});
    Publicite->setAccessibleName(tr("À propos de Velmaro"));

    Edit_fichiers = new Toolkit::TEdit(this);
    Edit_fichiers->setObjectName(QStringLiteral("Edit_fichiers"));
    Edit_fichiers->setGeometry(280, 248, 369, 32);
    Edit_fichiers->setFont(fontOf(SansSerif, 14));
    Edit_fichiers->setAccessibleName(tr("Musique choisie"));
    useButtonFace(Edit_fichiers);
    connect(Edit_fichiers, &Toolkit::TEdit::Change, this,
            guarded([this] { Edit_fichiersChange(Edit_fichiers); }));

    Edit_repertoire = new Toolkit::TEdit(this);
    Edit_repertoire->setObjectName(QStringLiteral("Edit_repertoire"));
    Edit_repertoire->setGeometry(8, 248, 265, 32);
    Edit_repertoire->setFont(fontOf(SansSerif, 14));
    Edit_repertoire->setAccessibleName(tr("Dossier choisi"));
    useButtonFace(Edit_repertoire);
    connect(Edit_repertoire, &Toolkit::TEdit::Change, this,
            guarded([this] { Edit_repertoireChange(Edit_repertoire); }));

    UpDownDebut = new Toolkit::TUpDown(this);
    UpDownDebut->setObjectName(QStringLiteral("UpDownDebut"));
    UpDownDebut->setGeometry(633, 176, 17, 25);
    UpDownDebut->setMin(0);
    UpDownDebut->setPosition(0);
    UpDownDebut->setAccessibleName(tr("Point de départ"));
    UpDownDebut->setAccessibleDescription(
        tr("Avance ou recule le point de départ d'environ un pour cent de la musique"));
    // allow is passed on by reference, so that the handler's answer can get back to the control; a
    // copy in this lambda would lose it.
    connect(UpDownDebut, &Toolkit::TUpDown::ChangingEx, this,
            guarded([this](bool &allow, int value, Toolkit::UpDownDirection direction) {
                UpDownDebutChangingEx(UpDownDebut, allow, value, direction);
            }));

    ButtonTemps = new QPushButton(QStringLiteral("Temps"), this);
    ButtonTemps->setObjectName(QStringLiteral("ButtonTemps"));
    ButtonTemps->setGeometry(576, 112, 73, 25);
    ButtonTemps->setEnabled(false);
    ButtonTemps->setAccessibleDescription(tr("Affiche la position de lecture en secondes"));
    connect(ButtonTemps, &QPushButton::clicked, this,
            guarded([this] { ButtonTempsClick(ButtonTemps); }));

    // In a dialog, Enter typed in another control can press an auto-default button. With this off,
    // such an Enter cannot move the starting point or change the default variant.
    for (QPushButton *b : {ButtonDebut, ButtonDefaut, ButtonTemps})
        b->setAutoDefault(false);

    // Clicks on the controls stay theirs, also on a disabled button, which Qt would otherwise
    // hand on to the window as a click on its background.
    for (QWidget *w : std::initializer_list<QWidget *>{ListBoxVitesse, ProgressBar, ButtonDebut,
                                                       ButtonDefaut, Publicite, Edit_fichiers,
                                                       Edit_repertoire, UpDownDebut, ButtonTemps})
        w->setAttribute(Qt::WA_NoMousePropagation);

    // Each call places the second control right after the first, so the calls must follow the
    // chain from its start to its end.
    QWidget::setTabOrder(ListBoxVitesse, ButtonDebut);
    QWidget::setTabOrder(ButtonDebut, ButtonDefaut);
    QWidget::setTabOrder(ButtonDefaut, Publicite);
    QWidget::setTabOrder(Publicite, Edit_fichiers);
    QWidget::setTabOrder(Edit_fichiers, Edit_repertoire);
    QWidget::setTabOrder(Edit_repertoire, UpDownDebut);
    QWidget::setTabOrder(UpDownDebut, ButtonTemps);
    // The window is not shown yet: Qt remembers the choice and gives the list the focus once the
    // window becomes active.
    ListBoxVitesse->setFocus();
}

// The size with the frame, which is what the layout is worked out from. normalGeometry leaves the
// frame out, so the frame's share is added: a client area of 668 by 521 in a frame that adds 4 and
// 30 gives 672 by 551. Before the frame arrives, both sizes are equal.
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

// The base class goes first, so that the window has dealt with the event before its size is read.
// Its result is returned unchanged: the layout never uses up an event.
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

// A plain move ends at the comparison, as the size is the same.
void TForm1::layOutIfResized()
{
    const QSize outer = outerSize();
    if (outer == m_laidOut)
        return;
    // Stored before the layout runs, so an event that comes back here during it with the same size
    // returns at once. A layout that fails is therefore not tried again until the size changes.
    m_laidOut = outer;
    Toolkit::runGuarded([this] { FormResize(this); });
}

// Works out each place from the outer size alone, never from where a control is now, so repeated
// resizing adds up no rounding errors.
void TForm1::FormResize(QObject *)
{
    const QSize outer = outerSize();
    const auto places = layoutFor(outer.width(), outer.height());
    // In the order of Placed: the layout's table order.
    const auto controls = std::to_array<QWidget *>({
        LabelHorloge,
        ButtonDebut,
        UpDownDebut,
        ButtonDefaut,
        ButtonTemps,
        ProgressBar,
        Label_Joue,
        Repertoires,
        Edit_repertoire,
        Fichiers,
        Edit_fichiers,
        ListBoxVitesse,
        Label_Nom_de_la_musique,
    });
    // Catches a control missing from the list or one too many, but not two that are swapped: these
    // would silently take each other's places.
    static_assert(controls.size() == PlacedCount);
    // In a very small window a width or height may come out below zero; a width of -12, say,
    // becomes 0 and the control shrinks to nothing. Only children are moved, so the window's own
    // size stays and no further layout follows.
    for (size_t i = 0; i < controls.size(); ++i) {
        const Placement &p = places[i];
        // Before the browser's two controls exist (a resize while the window is being built).
        if (controls[i])
            controls[i]->setGeometry(p.left, p.top, std::max(0, p.width), std::max(0, p.height));
    }
}
