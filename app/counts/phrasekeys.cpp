// SPDX-License-Identifier: GPL-3.0-or-later
#include "phrasekeys.h"

#include "beatwatch.h"
#include <app/window/unit1.h>
#include <app/window/windowdescription.h>
#include <toolkit/guard.h>

#include <QShortcut>

#include <cmath>

// Moves by phrase on Ctrl+Left and Ctrl+Right. step() works out the target: stopped, it seeks
// there at once; playing, it keeps the target in m_pendingMs and sets a one-shot timer to the next
// beat, on which jump() seeks.
PhraseKeys::PhraseKeys(TForm1 &form, const BeatWatch &beats)
    : QObject(&form)
    , m_form(form)
    , m_beats(beats)
{
    m_onBeat.setSingleShot(true);
    m_onBeat.setTimerType(Qt::PreciseTimer);
    connect(&m_onBeat, &QTimer::timeout, this, Toolkit::guarded([this] { jump(); }));
    for (const auto &[key, direction] :
         {std::pair(Qt::Key_Left, -1), std::pair(Qt::Key_Right, 1)}) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), &form);
        connect(shortcut, &QShortcut::activated, this,
                Toolkit::guarded([this, direction] { step(direction); }));
    }
    // A stop, another piece or a jump by other means drops a jump that waits.
    const auto drop = [this] {
        m_onBeat.stop();
        m_pendingMs = -1;
    };
    connect(&form, &TForm1::PlayEnded, this, drop);
    connect(&beats, &BeatWatch::gridChanged, this, drop);
    addToDescription(form,
                     TForm1::tr("Ctrl+Gauche et Ctrl+Droite vont à la phrase de huit temps "
                                "précédente ou suivante"));
}

void PhraseKeys::step(int direction)
{
    const Beats::Grid &grid = m_beats.grid();
    const WindowState now = m_form.state();
    if (grid.isEmpty() || now.music.isEmpty())
        return;
    // The form may have no length yet; the watch's then serves, and a negative one means there is
    // nothing to move within.
    const int length = now.lengthMs > 0 ? now.lengthMs : m_beats.lengthMs();
    if (length < 0)
        return;
    // A waiting jump comes first, so two quick presses go two phrases on, not twice to the same
    // one.
    const int fromMs = m_pendingMs >= 0 ? m_pendingMs
        : now.playing                   ? now.positionMs
                                        : m_form.startAt(length);
    const double from = fromMs / 1000.0;
    const std::optional<double> to =
        direction < 0 ? grid.previousPhraseStart(from) : grid.nextPhraseStart(from);
    if (!to)
        return;
    const int toMs = std::min(int(std::lround(*to * 1000)), length);
    if (!now.playing) {
        m_form.seekTo(toMs);
        return;
    }
    m_pendingMs = toMs;
    // The start point moves at once, though the sound waits for the beat.
    m_form.setStartPoint(toMs, length);
    // On the next beat heard: from the position at the live tempo.
    const qsizetype next = grid.beatAt(now.positionMs / 1000.0) + 1;
    const double musicMs =
        next < grid.size() ? grid.beats()[next].time * 1000.0 - now.positionMs : 0;
    // At 10.0 s with the next beat at 10.5 s and tempo 125, the wait is 400 ms. Past the last beat
    // it is 0.
    m_onBeat.start(int(std::lround(std::max(0.0, musicMs * 100.0 / std::max(1, now.tempo)))));
}

void PhraseKeys::jump()
{
    // Emptied before the seek, so a target serves once.
    const int to = std::exchange(m_pendingMs, -1);
    if (to >= 0 && m_form.state().playing)
        m_form.seekTo(to);
}
