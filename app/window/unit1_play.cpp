// SPDX-License-Identifier: GPL-3.0-or-later
// Play and stop on a click, and the 100 ms tick.
#include "unit1.h"

#include <audio/mediaplayer.h>
#include <audio/playloss.h>
#include <browser/fichiers.h>
#include <cues/cuecursor.h>
#include <cues/timereadout.h>
#include <fsworker/asker.h>
#include <fsworker/failure.h>
#include <library/naming.h>
#include <toolkit/guard.h>
#include <toolkit/label.h>
#include <toolkit/listbox.h>
#include <toolkit/progressbar.h>
#include <toolkit/text.h>

#include <QMouseEvent>
#include <QPushButton>

using namespace Unit1;

namespace {
// A left click on the window toggles the play: FormClick() stops it, or asks the disk worker to
// read the music and its captions and starts when the answer comes. Other callers use
// startPlaying(), which gets the answer within the call and returns whether the play began. Both
// paths meet in startRead(). Joue is the state they share: startRead() sets it, a stop or the end
// of the music clears it, and the timer moves the bar and releases captions only while it is set.
const QColor PlayingBar(236, 233, 216);
const QColor PlayingBackground(Qt::red);
} // namespace

void TForm1::mousePressEvent(QMouseEvent *event)
{
    // Presses that reach the window come from its background and from the two labels bound to
    // the click; the other controls keep theirs.
    m_pressedOn = nullptr;
    if (event->button() == Qt::LeftButton) {
        QWidget *child = childAt(event->position().toPoint());
        m_pressedOn = child ? child : this;
    }
    event->accept();
}

void TForm1::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is no click: a double click toggles once.
    m_pressedOn = nullptr;
    event->accept();
}

void TForm1::mouseReleaseEvent(QMouseEvent *event)
{
    // Emptied as it is read, so a release whose press was not recorded finds null and does
    // nothing.
    QWidget *target = std::exchange(m_pressedOn, nullptr);
    event->accept();
    if (!target || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // Both areas are in the window's coordinates. childAt() then refuses a release over another
    // control that covers the pressed one; a press on the background has no such test and may end
    // over a control.
    const QRect area = target == this ? rect() : target->geometry();
    if (!area.contains(at) || (target != this && childAt(at) != target))
        return;
    Toolkit::runGuarded([this] { FormClick(this); });
}

void TForm1::FormClick(QObject *)
{
    if (Joue)
        stopPlaying();
    else
        startWhenRead();
}

void TForm1::startWhenRead()
{
    Audio::PlayOptions options;
    // Receivers write into options through the reference, so it is filled on return only by direct
    // connections.
    Q_EMIT PlayOptionsAsked(options);
    if (Musique.isEmpty())
        return;
    const QByteArray base = Library::fileBase(Repertoire, Musique, Vitesse);
    m_disk->ask(FsWorker::Action::forPlay(base + ".wav", base + ".txt"),
                [this, base, options](const FsWorker::Answer &read) {
                    // Another choice or another start since: this one is over.
                    if (Joue || Musique.isEmpty()
                        || Library::fileBase(Repertoire, Musique, Vitesse) != base)
                        return;
                    startRead(base, options, {}, read);
                });
}

void TForm1::RemoteClick(QObject *sender)
{
    if (mayGo())
        FormClick(sender);
}

bool TForm1::mayGo()
{
    // With no receiver the answer stays yes; a receiver refuses by setting it to false.
    bool allow = true;
    Q_EMIT GoAsked(allow);
    return allow;
}

bool TForm1::startPlaying(const LeadIn &leadIn)
{
    Audio::PlayOptions options;
    Q_EMIT PlayOptionsAsked(options);
    return startPlaying(options, leadIn);
}

bool TForm1::startPlaying(const Audio::PlayOptions &options, const LeadIn &leadIn)
{
    if (Musique.isEmpty())
        return false;
    const QByteArray base = Library::fileBase(Repertoire, Musique, Vitesse);
    return startRead(base, options, leadIn,
                     m_disk->askNow(FsWorker::Action::forPlay(base + ".wav", base + ".txt")));
}

bool TForm1::startRead(const QByteArray &base, const Audio::PlayOptions &options,
                       const LeadIn &leadIn, const FsWorker::Answer &read)
{
    // Set before Open(), which names this file in its error. Without a decoder Open() throws, and
    // the steps below, Joue among them, are not reached.
    MediaPlayer->setFileName(base + ".wav");
    Charge_textes_lus(read.cueText);
    if (read.opened)
        MediaPlayer->Open(std::move(read.opened->decoder), read.opened->failure);
    else
        MediaPlayer->Open(nullptr, FsWorker::failureText(read.failedFolder, read.error));
    // The player has the file opened ahead: the next start finds another.
    FsWorker::Action prepare;
    prepare.prepare = base + ".wav";
    m_disk->prefetch(prepare);
    m_play = options;
    // A negative start means none was asked for, so the window's start point is used; 0 is a real
    // start.
    if (m_play.startMs < 0)
        m_play.startMs = startPosition();
    // The lead-in belongs to this first start only, so it goes into a copy; m_play is what
    // seekAndPlay() plays again.
    Audio::PlayOptions first = m_play;
    if (leadIn) {
        // Called after Open(), since the player has no stream format while closed. An empty result
        // gives the start up: the player is closed and Joue is left as it was.
        const std::optional<Audio::PlayOptions> counted = leadIn(MediaPlayer->streamFormat());
        if (!counted) {
            MediaPlayer->Close();
            return false;
        }
        first.leadIn = counted->leadIn;
        first.musicAfterFrames = counted->musicAfterFrames;
        if (counted->startMs >= 0)
            first.startMs = counted->startMs;
    }
    MediaPlayer->Play(first);
    m_leadInFrames = first.leadIn ? first.musicAfterFrames : 0;
    // Lasting for the play: a jump starts it again from elsewhere, the tempo is the player's.
    m_play.tempo = 0;
    m_play.leadIn.reset();
    m_play.musicAfterFrames = 0;
    Joue = 1;
    Q_EMIT PlayStarted();
    ProgressBar->setMax(MediaPlayer->Length());
    ProgressBar->setPosition(MediaPlayer->Position());
    ProgressBar->setBarColor(PlayingBar);
    ProgressBar->setBackgroundColor(PlayingBackground);
    ProgressBar->repaint();
    Fichiers->setFocus();
    Fichiers->setItemIndex(-1);
    ListBoxVitesse->setItemIndex(-1);
    ButtonDefaut->setEnabled(false);
    ButtonTemps->setEnabled(true);
    Label_Joue->setCaption(QStringLiteral("Vous écoutez:   ")
                           + Toolkit::decodeText(Repertoire + Musique + ' ' + Vitesse));
    Label_Joue->show();
    Q_EMIT Changed();
    return true;
}

void TForm1::showStopped()
{
    ProgressBar->setPosition(0);
    ProgressBar->setBackgroundColor(palette().color(QPalette::Button));
    ProgressBar->repaint();
}

void TForm1::stopPlaying()
{
    // Stop() throws when no file is open, so a play must have opened one. Joue is cleared before
    // offerChoiceAgain(), so that receivers of PlayEnded find the play over.
    MediaPlayer->Stop();
    MediaPlayer->Close();
    Joue = 0;
    showStopped();
    Label_Joue->hide();
    offerChoiceAgain();
}

// Once nothing plays: the chosen variant may be made the default again, and the title is its own.
void TForm1::offerChoiceAgain()
{
    if (!Musique.isEmpty())
        ButtonDefaut->setEnabled(true);
    ButtonTemps->setEnabled(false);
    Affiche_titre("*");
    Q_EMIT PlayEnded();
    Q_EMIT Changed();
}

void TForm1::TimerTimer(QObject *)
{
    // Looked at before poll(), which would itself end a lost stream. endLostPlay() clears Joue, so
    // the block below is skipped.
    if (Joue && Audio::playLost(*MediaPlayer))
        endLostPlay();
    if (Joue) {
        MediaPlayer->poll();
        ProgressBar->setPositionNow(MediaPlayer->Position());
        if (ProgressBar->Position() == MediaPlayer->Length()) {
            // The end of the music: the player stays open, at its end.
            showStopped();
            Joue = 0;
            Label_Joue->setCaption(QString());
            offerChoiceAgain();
        }
        releaseDueCaptions([this] { return MediaPlayer->Position(); },
                           [this](const QByteArray &caption) {
                               Affiche_titre(caption);
                               Q_EMIT CaptionShown();
                           });
        // The end of the music may have cleared Joue above: due captions are still released on
        // that tick, but no Ticked follows PlayEnded.
        if (Joue)
            Q_EMIT Ticked();
    }
    idlePointerStep();
    clockStep();
}

void TForm1::ButtonTempsClick(QObject *)
{
    const int position = MediaPlayer->Position();
    ButtonTemps->setText(timeReadout(position, regionalDecimalPoint()));
    if (Joue)
        Q_EMIT TempsPressed(position);
}
