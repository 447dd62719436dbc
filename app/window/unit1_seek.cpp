// SPDX-License-Identifier: GPL-3.0-or-later
// The start point: set from a press on the bar, nudged with the arrows, or taken from the
// current position; while a music plays, a press or a nudge jumps there.
#include "unit1.h"

#include <audio/mediaplayer.h>
#include <cues/cuecursor.h>
#include <toolkit/progressbar.h>
#include <toolkit/updown.h>

#include <QPushButton>

using namespace Unit1;

namespace {

// a * b / c with the product in 64 bits; a width or a length of 0 gives 0 instead of failing.
int scaled(int a, int b, int c)
{
    return c != 0 ? int(int64_t(a) * b / c) : 0;
}

} // namespace

void TForm1::updateDebutCaption()
{
    ButtonDebut->setText(QString::number(scaled(Debut, 100, ProgressBar->width()))
                         + QLatin1Char('%'));
}

int TForm1::startPosition() const
{
    if (m_startMs >= 0)
        return m_startMs;
    return scaled(MediaPlayer->Length(), Debut, ProgressBar->width());
}

int TForm1::startAt(int lengthMs) const
{
    if (m_startMs >= 0)
        return m_startMs;
    const int width = ProgressBar->width();
    return scaled(lengthMs, std::clamp(Debut, 0, width), width);
}

void TForm1::setStartPoint(int ms, int lengthMs)
{
    ms = std::max(ms, 0);
    Debut = scaled(ms, ProgressBar->width(), lengthMs);
    m_startMs = ms;
    ButtonDebut->setText(QString::number(scaled(ms, 100, lengthMs)) + QLatin1Char('%'));
}

void TForm1::seekAndPlay()
{
    MediaPlayer->setPosition(startPosition());
    // The play's own stop time, fade, gain and repeat go on after the jump.
    m_play.startMs = -1;
    MediaPlayer->Play(m_play);
    m_leadInFrames = 0;
    Q_EMIT Seeked();
    TimerTimer(this);
}

void TForm1::ButtonDebutClick(QObject *)
{
    if (!Joue)
        return;
    Debut = scaled(ProgressBar->Position(), ProgressBar->width(), MediaPlayer->Length());
    m_startMs = -1;
    updateDebutCaption();
}

void TForm1::ProgressBarMouseDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int x, int)
{
    Debut = x;
    m_startMs = -1;
    updateDebutCaption();
    jumpToStartPoint();
}

void TForm1::jumpToStartPoint()
{
    if (MediaPlayer->Mode() != Audio::MediaMode::Playing)
        return;
    seekAndPlay();
    rewindCaptions();
}

void TForm1::UpDownDebutChangingEx(QObject *, bool &, int, Toolkit::UpDownDirection direction)
{
    const int width = ProgressBar->width();
    const int percent = scaled(Debut, 100, width);
    if (direction == Toolkit::UpDownDirection::Up && percent < 99)
        Debut += width / 100 + 1;
    if (direction == Toolkit::UpDownDirection::Down && percent > 1)
        Debut -= width / 100;
    m_startMs = -1;
    Attente_souris = IdleTicks;
    updateDebutCaption();
    if (MediaPlayer->Mode() == Audio::MediaMode::Playing)
        seekAndPlay();
}
