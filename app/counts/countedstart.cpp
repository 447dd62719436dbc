// SPDX-License-Identifier: GPL-3.0-or-later
#include "countedstart.h"

#include "beatwatch.h"
#include "countdisplay.h"
#include "countsnotice.h"
#include "leadin.h"
#include <app/window/unit1.h>
#include <app/window/windowdescription.h>
#include <browser/fichiers.h>
#include <toolkit/guard.h>

#include <QApplication>
#include <QSettings>
#include <QShortcut>

#include <cmath>

CountedStart::CountedStart(TForm1 &form, BeatWatch &beats, CountDisplay &display,
                           CountsNotice &notice)
    : QObject(&form)
    , m_form(form)
    , m_beats(beats)
    , m_display(display)
    , m_notice(notice)
{
    // Shift+F5 is a plain GO already: some presentation remotes send it for their play key.
    auto *key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5), &form);
    key->setAutoRepeat(false);
    connect(key, &QShortcut::activated, this, Toolkit::guarded([this] { go(); }));
    addToDescription(form, TForm1::tr("Ctrl+F5 lance la musique après un décompte"));
}

CountIn::Voice CountedStart::voice()
{
    // In the user's configuration: $XDG_CONFIG_HOME/Velmaro/velmaro.conf.
    QSettings settings(QSettings::UserScope, QStringLiteral("Velmaro"), QStringLiteral("velmaro"));
    const QString voice = settings.value(QStringLiteral("decompte/voix")).toString();
    return voice == QStringLiteral("clics") ? CountIn::Voice::Clicks : CountIn::Voice::Words;
}

void CountedStart::go()
{
    if (m_form.state().playing) {
        m_form.RemoteClick(&m_form);
        return;
    }
    goCounted(Beats, true);
}

bool CountedStart::goCounted(int beats, bool guarded)
{
    const WindowState now = m_form.state();
    if (now.playing || now.music.isEmpty())
        return false;
    const Beats::Grid grid = m_beats.grid();
    if (grid.isEmpty()) {
        m_notice.show(m_beats.searching()
                          ? TForm1::tr("Décompte impossible : les temps sont encore cherchés.")
                          : TForm1::tr("Décompte impossible : pas de pulsation trouvée."));
        return false;
    }
    const int length = m_beats.lengthMs();
    if (length < 0)
        return false;
    // A GO like F5's: the plan's guard may refuse a second one too soon.
    if (guarded && !m_form.mayGo())
        return false;
    const double start = Counts::countedStart(grid, m_form.startAt(length) / 1000.0);
    const int startMs = int(std::lround(start * 1000));
    if (startMs != m_form.startAt(length))
        m_form.setStartPoint(startMs, length);
    CountIn::Request request;
    request.beats = beats;
    request.periodS = Counts::countInPeriod(grid, start, now.tempo);
    request.voice = voice();
    // Started from the keyboard, the play leaves the focus where the user works: the music
    // list, which the window gives it to, hands it on there.
    QWidget *focus = QApplication::focusWidget();
    QWidget *musics = m_form.musicList();
    const bool keep = focus && focus != musics && m_form.isAncestorOf(focus);
    if (keep)
        musics->setFocusProxy(focus);
    double musicMs = 0; // the count-in's length, as rendered to the frame
    m_display.expectCountIn(true);
    const bool started = m_form.startCounted(
        [this, request, startMs,
         &musicMs](const Audio::StreamFormat &format) mutable -> std::optional<Audio::PlayOptions> {
            request.rate = format.rate;
            request.channels = format.channels;
            const CountIn::Rendering counted = CountIn::render(request);
            if (!counted.ok()) {
                m_notice.show(counted.error);
                return std::nullopt;
            }
            Audio::PlayOptions options;
            // From the downbeat, whatever start the play's own options name.
            options.startMs = startMs;
            options.leadIn = std::make_shared<const QByteArray>(
                Counts::streamBytes(counted.samples, format.kind));
            options.musicAfterFrames = counted.frames;
            musicMs = counted.frames * 1000.0 / format.rate;
            return options;
        });
    if (keep)
        musics->setFocusProxy(nullptr);
    // The count shown from the stream's start: the count-in's, then the music's first on its
    // beat, not at the tick after it.
    m_display.expectCountIn(false);
    if (started) {
        const qsizetype first = grid.beatAt(start);
        const bool onBeat = first >= 0 && grid.beats()[first].time == start;
        m_display.countIn(beats, request.periodS * 1000.0, musicMs, onBeat ? first : -1);
    }
    return started;
}
