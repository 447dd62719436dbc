// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <audio/audiooutput.h>
#include <toolkit/form.h>

#include <QByteArray>

#include <limits>
#include <memory>

class Importer;
class ListMenu;
class QPushButton;
class QTimer;
namespace Audio {
class TMediaPlayer;
}
class TRepertoires;
class TFichiers;
class CueEditing;

namespace Toolkit {
class TEdit;
class TLabel;
class TListBox;
class TMemo;
class TProgressBar;
class TUpDown;
enum class UpDownDirection;
} // namespace Toolkit

// The state that the window's handlers share. It lives for the whole run.
namespace Unit1 {
extern QByteArray Repertoire; // folder of the chosen music, ending with "/"
extern QByteArray Musique; // the chosen music; empty when none is chosen
extern QByteArray Vitesse; // the chosen variant as the variant list shows it
extern int Debut; // start point, in pixels along the progress bar
extern int Joue; // 1 while a variant plays

// The tick and the two countdowns it runs.
constexpr int TickInterval = 100; // milliseconds from one tick to the next
constexpr int IdleTicks = 100; // still ticks before the pointer is parked: ten seconds
constexpr int ClockTicks = 10; // ticks from one reading of the time to the next: a second
// Until some tick has seen the pointer move, it is never parked.
constexpr int NotSeenMoving = std::numeric_limits<int>::max();

// The idle pointer and the clock, counted in ticks.
extern int Souris_x; // where the pointer stood at the last tick that saw it move
extern int Souris_y;
extern int Attente_souris; // still ticks left before the pointer is parked
extern int Attente_horloge; // ticks left until the clock shows the time again

extern TRepertoires *Repertoires;
extern TFichiers *Fichiers;

// Puts the selection, playback, pointer and clock variables above back to their values at the
// start of the run (for tests); Repertoires and Fichiers belong to the window.
void resetState();
} // namespace Unit1

// The one window of the program.
class TForm1 : public Toolkit::TForm
{
    Q_OBJECT
public:
    // Plays through output, or through the system's default audio device when it is empty.
    explicit TForm1(std::unique_ptr<Audio::AudioOutput> output = {}, QWidget *owner = nullptr);
    ~TForm1() override;

    // The controls of the window, in the order they are built.
    Toolkit::TLabel *Label_Nom_de_la_musique;
    Toolkit::TListBox *ListBoxVitesse;
    Toolkit::TProgressBar *ProgressBar;
    Audio::TMediaPlayer *MediaPlayer;
    QTimer *Timer;
    QPushButton *ButtonDebut;
    QPushButton *ButtonDefaut;
    Toolkit::TMemo *Publicite;
    Toolkit::TLabel *Label_Joue;
    Toolkit::TEdit *Edit_fichiers;
    Toolkit::TEdit *Edit_repertoire;
    Toolkit::TUpDown *UpDownDebut;
    QPushButton *ButtonTemps;
    Toolkit::TLabel *LabelHorloge;

    // The menus of right presses on the variants and on the musics, and the imports.
    ListMenu *VariantsMenu;
    ListMenu *MusicsMenu;
    Importer *MusicImporter;

    // The presses of Temps remembered, and the caption editor.
    CueEditing *Edition_textes;

    // The window's outer size, frame and caption included.
    QSize outerSize() const;
    int outerWidth() const { return outerSize().width(); }
    int outerHeight() const { return outerSize().height(); }

    void FormResize(QObject *sender);
    void Affiche_titre(QByteArray text);
    void ListBoxVitesseMouseDown(QObject *sender, Qt::MouseButton button,
                                 Qt::KeyboardModifiers shift, int x, int y);
    void Edit_fichiersChange(QObject *sender);
    void Edit_repertoireChange(QObject *sender);

    void FormClick(QObject *sender);
    void TimerTimer(QObject *sender);
    void ButtonTempsClick(QObject *sender);
    void ButtonDebutClick(QObject *sender);
    void ButtonDefautClick(QObject *sender);
    void ProgressBarMouseDown(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                              int x, int y);
    void UpDownDebutChangingEx(QObject *sender, bool &allowChange, int newValue,
                               Toolkit::UpDownDirection direction);

    // Lists the variants again and chooses variant, when its music is still the chosen one.
    void showNewVariant(const QByteArray &folder, const QByteArray &music,
                        const QByteArray &variant);

    // Shows the window maximised, also where no window manager maximises it.
    void showMaximisedOnScreen();

Q_SIGNALS:
    // A play started or ended, or the choice of music or variant changed: for what follows
    // the window from outside (screen readers, remote controls).
    void Changed();
    // The play jumped to the start point (a press on the bar, the arrows).
    void Seeked();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void buildControls(std::unique_ptr<Audio::AudioOutput> output);
    void buildVariantMenu();
    void buildMusicMenu();
    void openNewVariant();
    void bindEvents();
    void layOutIfResized();
    void listVariants();
    void startPlaying();
    void stopPlaying();
    // The tick found the play lost by the audio output (audio/playloss.h).
    void endLostPlay();
    void showStopped();
    void offerChoiceAgain();
    // Where Debut puts the play in the open music, in milliseconds.
    int startPosition() const;
    void seekAndPlay();
    void updateDebutCaption();
    void idlePointerStep();
    void clockStep();

    QSize m_laidOut;
    QWidget *m_pressedOn = nullptr; // what a left press that may become a click landed on
};

extern TForm1 *Form1;
