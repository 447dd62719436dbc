// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windowstate.h"

#include <audio/audiooutput.h>
#include <audio/mediaplayer.h>
#include <toolkit/form.h>

#include <QByteArray>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

class ListMenu;
namespace FsWorker {
class Asker;
struct Answer;
} // namespace FsWorker
class QPushButton;
class QTimer;
class TRepertoires;
class TFichiers;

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
    // Which item of the open lesson plan is on standby or plays; hidden while no plan is open.
    Toolkit::TLabel *Label_Programme;

    // The menus of right presses on the variants and on the musics; their entries come from the
    // parts that open them.
    ListMenu *VariantsMenu;
    ListMenu *MusicsMenu;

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

    // A start or a stop asked by a key or a remote, not the mouse: what a click does, unless a
    // helper refuses it (GoAsked).
    void RemoteClick(QObject *sender);
    // Whether a start or a stop asked by a key or a remote may go on: false when a part refuses
    // it (GoAsked: the plan's guard against a second GO too soon).
    bool mayGo();
    // The start point at a time of the music: the next start begins there to the millisecond,
    // and the caption shows its percentage of lengthMs; any other change of the start point
    // goes back to the pixels of the bar.
    void setStartPoint(int ms, int lengthMs);
    // That time while it holds; -1 while the start point is in pixels.
    int startMs() const { return m_startMs; }

    // The window's commands: what the keys, the remotes, the plan, the editors and the
    // keyboard's ways ask of it. The handlers of the controls are made of the same.
    // Plays the chosen variant from the start point; nothing while it plays or with no music.
    // What the play is, a helper may say (PlayOptionsAsked), as for a click.
    void start();
    // The options of a play with a sound before the music (a count-in), made for the format of
    // the open file's stream once it is open; none to play nothing after all.
    using LeadIn = std::function<std::optional<Audio::PlayOptions>(const Audio::StreamFormat &)>;
    // As start(), with the play's options from leadIn; when it gives none the file is closed
    // again and nothing plays. Whether a play began.
    bool startCounted(const LeadIn &leadIn);
    // The same with what this one play is (a plan item's stop time, fade, gain, tempo, repeat:
    // Audio::PlayOptions; startMs -1 from the start point). They hold until the play ends, also
    // through a jump to the start point while it plays; the next start() has none of them.
    void start(const Audio::PlayOptions &options);
    // For the play under way: [fromMs, toMs) of the music repeated `times` more times (-1: until
    // cleared; 0 stops repeating after the pass under way), as Audio::TMediaPlayer::setRepeat.
    // Nothing while nothing plays.
    void setRepeat(int fromMs, int toMs, int times);
    // Ends the play as a click during it does; nothing while nothing plays (but StopAsked, which
    // comes first either way: a wait before a play is a helper's to end).
    void stop();
    // Chooses the variant of that row of the variant list, as a press on the row does (the
    // first row when row is -1).
    void chooseVariantRow(int row);
    // Shows folder, music and variant as choosing them by hand does: the folder in the tree
    // (when the tree has it) and its field, the music in the list and its field, the variant's
    // row, the title and the start point "Début".
    void choose(const QByteArray &folder, const QByteArray &music, const QByteArray &variant);
    // The start point at ms of the open music (of the chosen variant when none is open); while
    // it plays, the play jumps there, as a press on the bar at that time does.
    void seekTo(int ms);
    // Where the next start begins in the chosen music when it is lengthMs long.
    int startAt(int lengthMs) const;
    // The live tempo in percent of the chosen variant's, 75 to 125: what plays goes on at it at
    // once, its pitch kept, and so does every later play until it is set again or another music
    // or variant is chosen by hand (which returns to 100). False, and nothing changes, outside
    // that range.
    bool setTempo(int percent);
    // What is chosen, plays and shows.
    WindowState state() const;
    // The folder tree and the music list, for the parts that list into them or read their rows.
    TRepertoires *folderTree() const;
    TFichiers *musicList() const;
    // What reads the folders the tree and the lists show, off the window's thread (for tests:
    // its give-up time).
    FsWorker::Asker *disk() const { return m_disk; }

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
    // A play began (Joue is 1, the chosen variant plays), or ended, by a click or at the end of
    // the music: sent before Changed.
    void PlayStarted();
    void PlayEnded();
    // Temps was pressed during a play, at this position.
    void TempsPressed(int positionMs);
    // A tick of the timer ran while a variant played.
    void Ticked();
    // A key or a remote asks for a start or a stop; a helper may set allow to false.
    void GoAsked(bool &allow);
    // A play is about to start (a click, a key, start()) without options of its own: a helper
    // may say what it is (a plan item's stop time, fade, gain, tempo, repeat). Not for
    // start(options).
    void PlayOptionsAsked(Audio::PlayOptions &options);
    // stop() was asked, playing or not.
    void StopAsked();
    // A caption of the cue file took the title.
    void CaptionShown();
    // The live tempo changed (setTempo).
    void TempoChanged();
    // A folder could not be read (a share that does not answer, a lost connection): the
    // window's line says so in these words.
    void FolderFailed(const QString &message);
    // The window is about to close (and the program to end): a part with something of the
    // user's still unsaved may ask and set allow to false, and the window stays open. With
    // nothing to veto, closing is as it always was.
    void CloseAsked(bool &allow);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void buildControls(std::unique_ptr<Audio::AudioOutput> output);
    // The tree's reads go through m_disk from now on; its failures are told on the window's line.
    void useDiskWorker();
    void bindEvents();
    void layOutIfResized();
    void listVariants();
    // The parts give the play's options (PlayOptionsAsked); with leadIn, the sound before the
    // music comes from it (startCounted). Whether a play began.
    bool startPlaying(const LeadIn &leadIn = {});
    bool startPlaying(const Audio::PlayOptions &options, const LeadIn &leadIn = {});
    // A click's start: the WAV and its cue file read off the window's thread, the play started
    // once they are (at once on a disk that answers at once).
    void startWhenRead();
    // The start with what it reads read already.
    bool startRead(const QByteArray &base, const Audio::PlayOptions &options, const LeadIn &leadIn,
                   const FsWorker::Answer &read);
    void stopPlaying();
    // The tick found the play lost by the audio output (audio/playloss.h).
    void endLostPlay();
    void showStopped();
    void offerChoiceAgain();
    // Where Debut puts the play in the open music, in milliseconds.
    int startPosition() const;
    void seekAndPlay();
    // While a play goes on, it jumps to the start point and the captions start again from it.
    void jumpToStartPoint();
    // The variant of the list's selected row (the first row when none is) becomes the chosen one.
    void chooseListedVariant();
    void updateDebutCaption();
    void idlePointerStep();
    void clockStep();

    FsWorker::Asker *m_disk = nullptr;
    int m_startMs = -1; // the start point in ms set by setStartPoint, -1 when in pixels
    Audio::PlayOptions m_play; // what the play under way was started with (start(options))
    // The frames of the stream under way before its music (a count-in's); 0 without one.
    int64_t m_leadInFrames = 0;
    bool m_choosing = false; // inside choose(), before its variant
    QSize m_laidOut;
    QWidget *m_pressedOn = nullptr; // what a left press that may become a click landed on
};

extern TForm1 *Form1;
