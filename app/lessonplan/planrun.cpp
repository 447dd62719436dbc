// SPDX-License-Identifier: GPL-3.0-or-later
#include "planrun.h"

#include <app/window/listmenu.h>
#include <app/window/unit1.h>
#include <app/window/windowdescription.h>
#include <spoken/spokentext.h>

#include <audio/mediaplayer.h>
#include <audio/tempo.h>
#include <beats/beatfile.h>
#include <fsworker/asker.h>
#include <library/naming.h>
#include <loudness/analyser.h>
#include <loudness/gain.h>
#include <loudness/savedfile.h>
#include <toolkit/announcer.h>
#include <toolkit/guard.h>
#include <toolkit/label.h>
#include <toolkit/text.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace {

QByteArray workingFolder()
{
    return QFile::encodeName(QDir::currentPath());
}

// The time left on the plan's line: minutes and seconds, rounded up.
QString timeLeftText(int ms)
{
    const int seconds = (std::max(ms, 0) + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The seconds of a wait as the line counts them down: rounded up.
int waitSeconds(int ms)
{
    return (std::max(ms, 0) + 999) / 1000;
}

QString cut(const QString &text, int chars)
{
    return text.size() <= chars ? text : text.left(chars - 1) + QChar(0x2026);
}

} // namespace

PlanRun::PlanRun(TForm1 &form)
    : QObject(&form)
    , m_form(form)
    , m_announcer(new Toolkit::TAnnouncer(&form))
    , m_disk(new FsWorker::Asker(*form.disk(), this))
{
    m_announcer->setObjectName(QStringLiteral("AnnoncePlan"));
    m_clock.start();
    connect(&form, &TForm1::GoAsked, this, &PlanRun::goAsked, Qt::DirectConnection);
    connect(&form, &TForm1::PlayStarted, this, &PlanRun::playStarted);
    connect(&form, &TForm1::PlayEnded, this, &PlanRun::playEnded);
    connect(&form, &TForm1::Ticked, this, &PlanRun::ticked);
    connect(&form, &TForm1::Changed, this, &PlanRun::windowChanged);
    connect(&form, &TForm1::Changed, this, &PlanRun::readChosenLength);
    connect(&form, &TForm1::PlayOptionsAsked, this, &PlanRun::optionsAsked, Qt::DirectConnection);
    connect(&form, &TForm1::StopAsked, this, &PlanRun::stopAsked);
    connect(&form, &TForm1::TempoChanged, this, &PlanRun::tempoChanged);
    m_wait.setSingleShot(true);
    m_wait.setTimerType(Qt::PreciseTimer);
    connect(&m_wait, &QTimer::timeout, this, Toolkit::guarded([this] { waitDone(); }));
    // The countdown's text changes once a second; looked at more often so that it does on time.
    m_waitLine.setInterval(100);
    connect(&m_waitLine, &QTimer::timeout, this, [this] {
        const QString before = m_line;
        updateLine();
        if (m_line != before)
            Q_EMIT changed();
    });
    m_analyser = new Loudness::Analyser(this);
    connect(m_analyser, &Loudness::Analyser::finished, this, &PlanRun::measured);
    // Before the press chooses the row again (which takes the start point back to "Début").
    connect(form.VariantsMenu, &ListMenu::Opening, this, &PlanRun::noteMenuStart);
    connect(form.VariantsMenu, &QMenu::aboutToHide, this, [this] {
        // After the entry chosen in it, which runs once the menu is hidden.
        QTimer::singleShot(0, this, [this] {
            m_menuOpen = false;
            m_menuStart.reset();
        });
    });
    // The line is cut to the room the window gives it.
    form.installEventFilter(this);

    addToDescription(form,
                     QStringLiteral("Contrôle P ouvre le programme du cours, et quand un "
                                    "programme est ouvert, Page suivante et Page "
                                    "précédente changent l'exercice en attente"));

    // What a presenter remote's arrows send; the lists keep them while no plan is open.
    for (const auto &[key, forward] :
         {std::pair{Qt::Key_PageDown, true}, {Qt::Key_PageUp, false}}) {
        auto *shortcut = new QShortcut(QKeySequence(key), &form);
        shortcut->setAutoRepeat(false);
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this,
                Toolkit::guarded([this, forward = forward] { forward ? next() : previous(); }));
        m_keys << shortcut;
    }
    // A line edit keeps its letters: R only reaches this outside the text fields.
    m_repeatKey = new QShortcut(QKeySequence(Qt::Key_R), &form);
    m_repeatKey->setAutoRepeat(false);
    connect(m_repeatKey, &QShortcut::activated, this, Toolkit::guarded([this] { repeatKey(); }));
    addToDescription(form,
                     QStringLiteral("Pendant la musique, R répète le huit-temps qui joue, "
                                    "et R encore le laisse continuer à la fin de sa "
                                    "répétition"));
}

PlanRun::~PlanRun() = default;

bool PlanRun::eventFilter(QObject *watched, QEvent *event)
{
    // Once the window has laid its controls out anew.
    if (watched == &m_form && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] {
            if (isOpen())
                updateLine();
        });
    return false;
}

QString PlanRun::itemLine(int index) const
{
    if (index < 0 || index >= document().items.size())
        return QString();
    return QStringLiteral("%1/%2 %3")
        .arg(index + 1)
        .arg(document().items.size())
        .arg(cut(m_session.label(index), LabelChars));
}

QString PlanRun::itemTitle(int index) const
{
    const std::optional<PlanChoice> choice = choiceFor(file(index));
    if (!choice)
        return itemLine(index);
    return itemLine(index) + QStringLiteral(" — ")
        + Toolkit::decodeText(Library::musicTitle(choice->music, choice->variant));
}

bool PlanRun::standbyShown() const
{
    if (!isOpen() || runner().standby() < 0 || !m_shown)
        return false;
    const WindowState now = m_form.state();
    return *m_shown == PlanChoice{now.folder, now.music, now.variant};
}

int PlanRun::timeLeftMs() const
{
    if (!planPlaying() || !m_form.state().playing)
        return -1;
    // The stop the play was started with, whatever the editor has changed since.
    const int stop = m_play.stopMs;
    const int end = stop >= 0 ? stop : m_form.MediaPlayer->Length();
    const int position = m_form.MediaPlayer->Position();
    int music = std::max(0, end - position);
    // The passes of a repeat still to come.
    if (m_repeat && m_passes > 0 && position < m_repeat->toMs)
        music += (m_passes - m_pass) * (m_repeat->toMs - m_repeat->fromMs);
    return Audio::wallMsAt(music, m_form.state().tempo);
}

int PlanRun::waitLeftMs() const
{
    if (m_waitUntil < 0)
        return -1;
    return int(std::max<qint64>(0, m_waitUntil - m_clock.elapsed()));
}

QString PlanRun::waitText() const
{
    if (m_waitUntil < 0)
        return QString();
    return QStringLiteral("suivant dans %1 s").arg(waitSeconds(waitLeftMs()));
}

QString PlanRun::repeatText() const
{
    if (!m_repeat || !m_form.state().playing)
        return QString();
    return m_passes > 0 ? QStringLiteral("répétition %1/%2").arg(m_pass).arg(m_passes)
                        : QStringLiteral("répétition %1").arg(m_pass);
}

std::optional<Plan::RepeatSpan> PlanRun::repeatOf(int index, QString *why) const
{
    if (index < 0 || index >= document().items.size())
        return std::nullopt;
    const Plan::Item &item = document().items[index];
    if (item.repeatFrom < 1)
        return std::nullopt;
    const QByteArray wav = file(index);
    auto found = m_grids.find(wav);
    if (found == m_grids.end())
        found = m_grids.insert(wav, Beats::lookUpBeats(wav).grid);
    return Plan::repeatSpan(item.repeatFrom, item.repeatTo, item.repeatTimes, *found,
                            m_session.lengthMs(index), why);
}

QString PlanRun::repeatProblem(int index) const
{
    QString why;
    repeatOf(index, &why);
    return why;
}

Audio::PlayOptions PlanRun::playOptions(int index) const
{
    const Plan::Item &item = document().items[index];
    const Loudness::GainSettings settings{document().levelsMatched, document().targetLufs,
                                          item.gainDb};
    std::optional<Loudness::Measurement> measurement;
    if (settings.matched)
        measurement = Loudness::readSaved(file(index));
    return Plan::playOptions(item, m_session.playback(index),
                             Loudness::gainDb(measurement, settings), repeatOf(index));
}

bool PlanRun::canGoNext() const
{
    if (!isOpen())
        return false;
    return (!planPlaying() && runner().standby() >= 0 && !standbyShown()) || runner().canGoNext();
}

bool PlanRun::canGoPrevious() const
{
    if (!isOpen())
        return false;
    const Plan::Runner &run = runner();
    if (!planPlaying() && run.standby() >= 0 && !standbyShown())
        return true;
    if (!run.canGoPrevious())
        return false;
    // A play goes back to the item before; stopped, the standby goes back past the items known
    // not to play, and none left before brings nothing back.
    if (run.playing() >= 0)
        return problem(run.playing() - 1).isEmpty();
    for (int i = run.finished() ? run.count() - 1 : run.standby() - 1; i >= 0; --i)
        if (problem(i).isEmpty())
            return true;
    return false;
}

// --- The run

void PlanRun::next()
{
    step(true);
}

void PlanRun::previous()
{
    step(false);
}

void PlanRun::step(bool forward)
{
    if (!isOpen())
        return;
    // A wait ends: the press moves the standby as while stopped.
    endWait();
    Plan::Runner &run = m_session.runner();
    // After a choice by hand, the first press brings the plan back where it was.
    if (!planPlaying() && run.standby() >= 0 && !standbyShown()) {
        if (m_form.state().playing)
            stopWindowPlay();
        showStandby();
        return;
    }
    switch (forward ? run.next() : run.previous()) {
    case Plan::Runner::Action::ChooseStandby:
        // Back past the items known not to play, which coming on standby would pass over
        // forward again.
        while (!forward && run.standby() > 0 && !problem(run.standby()).isEmpty())
            run.setStandby(run.standby() - 1);
        if (m_form.state().playing)
            updateLine(); // a play by hand after the end of the plan goes on
        else
            showStandby();
        break;
    case Plan::Runner::Action::Play:
        // The runner counted the cut play as ended: it is not told again.
        m_session.notePlayed();
        stopWindowPlay();
        showStandby();
        // Unless the item could be shown, a click would play again what the window still shows.
        m_starting = true;
        if (standbyShown())
            startWindowPlay();
        m_starting = false;
        if (!m_form.state().playing) {
            // The item did not start (the window said why): the plan goes on past it.
            run.ended();
            m_session.notePlayed();
            showStandby();
        }
        break;
    default:
        break;
    }
    updateLine();
    Q_EMIT changed();
}

void PlanRun::setStandby(int index)
{
    if (!isOpen() || index < 0 || index >= document().items.size())
        return;
    endWait();
    m_session.runner().setStandby(index);
    m_skipped.clear();
    if (!m_form.state().playing) {
        m_shown.reset();
        showStandby();
    }
    updateLine();
    Q_EMIT changed();
}

void PlanRun::listen(int index)
{
    if (!isOpen() || index < 0 || index >= document().items.size())
        return;
    if (m_form.state().playing) {
        const bool plan = planPlaying();
        stopWindowPlay();
        if (plan) {
            m_session.runner().ended();
            m_session.notePlayed();
        }
    }
    setStandby(index);
    if (standbyShown())
        startWindowPlay();
}

void PlanRun::showStandby()
{
    if (!isOpen())
        return;
    m_skipped.clear();
    if (m_form.state().playing) {
        // A play by hand goes on: the standby item is shown once it ends and Next brings it.
        updateLine();
        return;
    }
    Plan::Runner &run = m_session.runner();
    QString first; // the first item passed over, and why
    int passed = 0;
    int playable = -1; // the item found playable on the way
    run.skipUnplayable([this, &first, &passed, &playable](int index) {
        if (m_session.checkPlayable(index))
            return (playable = index), true;
        if (passed++ == 0)
            first = QStringLiteral("%1 passé : %2").arg(itemLine(index), problem(index));
        return false;
    });
    if (passed > 1)
        first += passed == 2 ? QStringLiteral(" ; et 1 autre passé")
                             : QStringLiteral(" ; et %1 autres passés").arg(passed - 1);
    m_skipped = first;
    const int standby = run.standby();
    const bool canPlay = standby >= 0 && (standby == playable || m_session.checkPlayable(standby));
    const std::optional<PlanChoice> choice = canPlay ? choiceFor(file(standby)) : std::nullopt;
    if (!choice) {
        m_shown.reset();
    } else {
        showChoice(m_form, *choice);
        m_shown = choice;
        applyStandbyPoints();
        // The item's tempo, from the moment it is on standby (the choice put it back to 100).
        m_form.setTempo(Plan::tempoOf(document().items[standby]));
    }
    updateLine();
    // What a sighted teacher reads on the line when the standby moves, once.
    if (m_line != m_announced)
        m_announcer->announce(Spoken::spokenPlanLine(m_announced = m_line));
    Q_EMIT changed();
}

void PlanRun::applyStandbyPoints()
{
    if (!standbyShown() || m_form.state().playing)
        return;
    const int standby = runner().standby();
    const Plan::Playback playback = m_session.playback(standby);
    // A start at the beginning shows "Début", as a choice by hand does.
    if (playback.startMs > 0)
        m_form.setStartPoint(playback.startMs, m_session.lengthMs(standby));
    else if (m_form.state().startPointSet) // an earlier start of this item, edited to 0
        showChoice(m_form, *m_shown);
}

void PlanRun::stopWindowPlay()
{
    m_cutting = true;
    Toolkit::runGuarded([this] { m_form.stop(); });
    m_cutting = false;
}

void PlanRun::startWindowPlay()
{
    const int index = planPlaying() ? runner().playing() : runner().standby();
    if (index < 0)
        return;
    // Counted in: the window asks the item's options as for any GO on the standby item.
    if (const int beats = document().items[index].countInBeats;
        beats > 0 && m_countIn && standbyShown() && index == runner().standby()) {
        bool started = false;
        Toolkit::runGuarded([&] { started = m_countIn(beats); });
        if (started)
            return;
    }
    m_play = playOptions(index);
    Toolkit::runGuarded([this] { m_form.start(m_play); });
}

void PlanRun::playStandby()
{
    endWait();
    if (!isOpen() || m_form.state().playing || runner().standby() < 0)
        return;
    // A file that went away meanwhile is passed over; the chain goes on with the next.
    if (!m_session.checkFile(runner().standby()))
        showStandby();
    if (standbyShown())
        startWindowPlay();
    updateLine();
    Q_EMIT changed();
}

void PlanRun::startWait(int ms, bool preWait)
{
    m_preWaiting = preWait;
    ms = std::max(ms, 0);
    m_waitUntil = m_clock.elapsed() + ms;
    m_wait.start(ms);
    m_waitLine.start();
    updateLine();
    Q_EMIT changed();
}

void PlanRun::endWait()
{
    m_wait.stop();
    m_waitLine.stop();
    m_waitUntil = -1;
    m_preWaiting = false;
}

void PlanRun::waitDone()
{
    const bool preWaited = m_preWaiting;
    endWait();
    if (!isOpen() || m_form.state().playing || !standbyShown()) {
        updateLine();
        Q_EMIT changed();
        return;
    }
    const int preWait = document().items[runner().standby()].preWaitMs;
    if (!preWaited && preWait > 0)
        startWait(preWait, true);
    else
        playStandby();
}

void PlanRun::optionsAsked(Audio::PlayOptions &options)
{
    // A GO on the standby item (a click, a key): the item's play; anything else is by hand.
    if (!isOpen() || m_form.state().playing || !standbyShown() || runner().standby() < 0)
        return;
    options = m_play = playOptions(runner().standby());
}

void PlanRun::stopAsked()
{
    if (m_waitUntil < 0)
        return;
    endWait();
    updateLine();
    Q_EMIT changed();
}

void PlanRun::tempoChanged()
{
    if (!planPlaying() || !m_form.state().playing)
        return;
    const int index = runner().playing();
    Plan::Item settings = document().items[index];
    const int tempo = m_form.state().tempo;
    // Back to 100 on an item that named no tempo: it still names none.
    settings.tempo = tempo == 100 && settings.tempo == 0 ? 0 : tempo;
    if (m_session.setSettings(index, settings))
        edited();
}

void PlanRun::repeatKey()
{
    const WindowState now = m_form.state();
    if (!now.playing)
        return;
    // Again while it repeats until told: it goes on at the end of the pass under way.
    if (m_repeat && m_passes == 0) {
        m_form.setRepeat(m_repeat->fromMs, m_repeat->toMs, 0);
        m_passes = m_pass;
        updateLine();
        Q_EMIT changed();
        return;
    }
    const Beats::Grid grid =
        Beats::lookUpBeats(Library::wavFileName(now.folder, now.music, now.variant)).grid;
    const int phrase = grid.phraseAt(now.positionMs / 1000.0);
    if (phrase < 0)
        return; // no phrase here: nothing to repeat
    const std::optional<Plan::RepeatSpan> span =
        Plan::repeatSpan(phrase + 1, phrase + 1, 0, grid, now.lengthMs);
    if (!span)
        return;
    m_form.setRepeat(span->fromMs, span->toMs, -1);
    m_repeat = span;
    m_pass = 1;
    m_passes = 0;
    m_lastPositionMs = now.positionMs;
    updateLine();
    Q_EMIT changed();
}

void PlanRun::measureLevels()
{
    if (!isOpen() || !document().levelsMatched)
        return;
    for (int i = 0; i < document().items.size(); ++i) {
        const QByteArray wav = file(i);
        if (!wav.isEmpty() && problem(i).isEmpty() && !Loudness::readSaved(wav))
            m_analyser->request(wav);
    }
}

void PlanRun::measured(const QByteArray &, const Loudness::Outcome &)
{
    // Kept beside the music: the item's next play reads it.
    Q_EMIT changed();
}

// --- What the window tells

void PlanRun::noteMenuStart()
{
    const WindowState now = m_form.state();
    m_menuStart.reset();
    if (now.music.isEmpty())
        return;
    m_menuOpen = true;
    const PlanChoice chosen{now.folder, now.music, now.variant};
    if (m_chosenLength && m_chosenLength->choice == chosen) {
        if (m_chosenLength->lengthMs > 0)
            m_menuStart = MenuStart{chosen, m_form.startAt(m_chosenLength->lengthMs)};
        return;
    }
    // Not read yet: read now, while the menu is open.
    readLength(chosen, true);
}

void PlanRun::readChosenLength()
{
    const WindowState now = m_form.state();
    if (now.playing)
        return; // the choice stays while it plays
    if (now.music.isEmpty()) {
        m_disk->cancel();
        m_chosenLength.reset();
        return;
    }
    readLength({now.folder, now.music, now.variant}, false);
}

void PlanRun::readLength(const PlanChoice &chosen, bool forMenu)
{
    // By the window's disk worker: at once on a disk that answers within the window's wait.
    FsWorker::Action header;
    header.wav = Library::wavFileName(chosen.folder, chosen.music, chosen.variant);
    m_disk->ask(header, [this, chosen, forMenu](const FsWorker::Answer &read) {
        const int length = read.header ? read.header->lengthMs : -1;
        m_chosenLength = ChosenLength{chosen, length};
        if (forMenu && m_menuOpen && length > 0)
            m_menuStart = MenuStart{chosen, m_form.startAt(length)};
    });
}

void PlanRun::goAsked(bool &allow)
{
    if (!isOpen())
        return;
    if (!m_guard.accept(m_clock.elapsed())) {
        allow = false;
        return;
    }
    const bool playing = m_form.state().playing;
    // During a wait: the item plays now, once (the wait's end no longer starts it).
    if (!playing && m_waitUntil >= 0) {
        allow = false;
        playStandby();
        return;
    }
    // A repeat until the next GO: the GO lets the music go on at the end of the pass.
    if (playing && planPlaying() && m_repeat && m_passes == 0) {
        allow = false;
        m_form.setRepeat(m_repeat->fromMs, m_repeat->toMs, 0);
        m_passes = m_pass;
        updateLine();
        Q_EMIT changed();
        return;
    }
    // The standby item's pre-wait before its sound.
    if (!playing && standbyShown() && runner().standby() >= 0
        && document().items[runner().standby()].preWaitMs > 0
        && m_session.checkFile(runner().standby())) {
        allow = false;
        startWait(document().items[runner().standby()].preWaitMs, true);
        return;
    }
    // The standby item's count-in: the plan starts it, once this GO has been answered.
    if (!playing && standbyShown() && runner().standby() >= 0
        && document().items[runner().standby()].countInBeats > 0 && m_countIn
        && m_session.checkFile(runner().standby())) {
        allow = false;
        QTimer::singleShot(0, this, [this] { playStandby(); });
        return;
    }
    // A file that went away since it came on standby: passed over, and nothing starts.
    if (!m_form.state().playing && standbyShown() && !m_session.checkFile(runner().standby())) {
        allow = false;
        showStandby();
    }
}

void PlanRun::playStarted()
{
    if (!isOpen())
        return;
    m_skipped.clear();
    endWait();
    m_endedAt = -1;
    // GO on the standby item; anything else is a play by hand, which the plan does not count.
    if (!m_starting && standbyShown())
        m_session.runner().go();
    m_repeat.reset();
    const WindowState now = m_form.state();
    m_lastPositionMs = now.positionMs;
    m_lastTickAt = m_clock.elapsed();
    if (planPlaying() && m_play.repeatTimes != 0 && m_play.repeatToMs > m_play.repeatFromMs) {
        m_repeat = Plan::RepeatSpan{m_play.repeatFromMs, m_play.repeatToMs, m_play.repeatTimes};
        m_pass = 1;
        m_passes = m_play.repeatTimes < 0 ? 0 : m_play.repeatTimes + 1;
    }
    updateLine();
    Q_EMIT changed();
}

void PlanRun::playEnded()
{
    if (!isOpen() || m_cutting)
        return;
    m_repeat.reset();
    if (!planPlaying()) {
        updateLine();
        return;
    }
    // Ended by itself: at its stop time (the tick noted when) or at the music's end, heard
    // between two ticks: when is worked out from the last one.
    qint64 endedAt = m_endedAt;
    const WindowState now = m_form.state();
    const int length = now.lengthMs;
    if (endedAt < 0 && m_play.stopMs < 0 && length > 0 && now.positionMs >= length)
        endedAt = m_lastTickAt
            + Audio::wallMsAt(std::max(0, length - m_lastPositionMs), m_form.state().tempo);
    m_endedAt = -1;
    m_session.runner().ended();
    m_session.notePlayed();
    const int next = runner().standby(); // before the items that cannot play are passed over
    // The window no longer shows the standby item; a GO before it does plays what it shows.
    m_shown.reset();
    // After the window's handler has finished (a tick still releases the ended play's captions).
    QTimer::singleShot(0, this, [this, endedAt, next] {
        Toolkit::runGuarded([this, endedAt, next] {
            showStandby();
            if (endedAt < 0 || next < 0 || next >= document().items.size()
                || document().items[next].followMs < 0 || !standbyShown() || m_form.state().playing)
                return;
            startWait(int(document().items[next].followMs - (m_clock.elapsed() - endedAt)), false);
        });
    });
    updateLine();
    Q_EMIT changed();
}

void PlanRun::ticked()
{
    const int position = m_form.MediaPlayer->Position();
    // A wrap of the repeat: the music went back.
    if (m_repeat && position < m_lastPositionMs && position < m_repeat->toMs
        && m_lastPositionMs >= m_repeat->fromMs && (m_passes == 0 || m_pass < m_passes))
        ++m_pass;
    m_lastPositionMs = position;
    m_lastTickAt = m_clock.elapsed();
    if (!isOpen() || !planPlaying()) {
        if (m_repeat && isOpen())
            updateLine();
        return;
    }
    // The stop the sound fades to (that of the play), even if edited since.
    const int stop = m_play.stopMs;
    if (stop >= 0 && position >= stop && !m_stopping) {
        // Silent from the stop time on already: the play ends as a click ends it, and it ended
        // by itself when the stop was heard.
        m_endedAt = m_lastTickAt - Audio::wallMsAt(position - stop, m_form.state().tempo);
        m_stopping = true;
        QTimer::singleShot(0, this, [this] {
            m_stopping = false;
            if (m_form.state().playing && planPlaying())
                Toolkit::runGuarded([this] { m_form.stop(); });
        });
    }
    updateLine();
    Q_EMIT changed();
}

void PlanRun::windowChanged()
{
    if (!isOpen())
        return;
    const WindowState now = m_form.state();
    // "Par défaut" on the standby item's variant renamed its file: the item follows it, and
    // the window still shows it.
    if (m_shown && !now.playing && !standbyShown() && runner().standby() >= 0) {
        const std::optional<PlanChoice> followed = choiceFor(m_session.follow(runner().standby()));
        if (followed && *followed == PlanChoice{now.folder, now.music, now.variant}
            && followed->music == m_shown->music && followed->folder == m_shown->folder)
            m_shown = followed;
    }
    if (!now.playing && standbyShown())
        applyStandbyPoints();
    updateLine();
    Q_EMIT changed();
}

void PlanRun::updateLine()
{
    Toolkit::TLabel *label = m_form.Label_Programme;
    if (!isOpen()) {
        m_line.clear();
        label->hide();
        return;
    }
    const Plan::Runner &run = runner();
    QString text;
    if (document().items.isEmpty())
        text = QStringLiteral("Programme vide");
    else if (planPlaying())
        text = itemLine(run.playing()) + QStringLiteral(" — reste ") + timeLeftText(timeLeftMs());
    else if (m_waitUntil >= 0 && run.standby() >= 0)
        text = itemLine(run.standby()) + QStringLiteral(" — ") + waitText();
    else if (run.standby() < 0)
        text = QStringLiteral("Programme terminé");
    else if (standbyShown())
        text = itemLine(run.standby());
    else
        text = QStringLiteral("Choix à la main ; en attente : ") + itemLine(run.standby());
    if (const int item = planPlaying() ? run.playing() : run.standby();
        item >= 0 && !notes(item).isEmpty())
        text += QStringLiteral(" (") + notes(item).join(QLatin1Char(' ')) + QLatin1Char(')');
    if (const QString repeat = repeatText(); !repeat.isEmpty())
        text += QStringLiteral(" — ") + repeat;
    if (!m_skipped.isEmpty())
        text += QStringLiteral(" (") + m_skipped + QLatin1Char(')');
    // On one line left of the buttons (Par défaut, Début): cut at its end when it is longer;
    // measured again only when the text or the room changed (the line is told every tick).
    const int room = m_form.ButtonDefaut->x() - 8 - label->x();
    if (text != m_line || room != m_room || label->isHidden()) {
        m_line = text;
        m_room = room;
        label->setCaption(
            room > 0 ? QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, room) : text);
    }
    label->show();
}

// --- Opening, editing, saving

QString PlanRun::open(const QByteArray &path)
{
    const bool itemWasPlaying = planPlaying();
    if (QString failed = m_session.open(path, workingFolder()); !failed.isEmpty())
        return failed;
    afterOpening(itemWasPlaying);
    return QString();
}

void PlanRun::openNew()
{
    const bool itemWasPlaying = planPlaying();
    m_session.openNew();
    afterOpening(itemWasPlaying);
}

void PlanRun::afterOpening(bool itemWasPlaying)
{
    // The item of the plan before ends with it; its stop time is no longer anyone's.
    endWait();
    m_grids.clear();
    m_repeatWarnings.clear();
    for (int i = 0; i < document().items.size(); ++i) {
        QString why;
        if (document().items[i].repeatFrom >= 1 && !repeatOf(i, &why)) {
            m_repeatWarnings
                << QStringLiteral("%1 : la répétition est ignorée : %2.").arg(itemLine(i), why);
            m_session.dropRepeat(i);
        }
    }
    if (itemWasPlaying && m_form.state().playing)
        stopWindowPlay();
    for (QShortcut *key : std::as_const(m_keys))
        key->setEnabled(true);
    m_shown.reset();
    m_skipped.clear();
    showStandby();
    measureLevels();
}

void PlanRun::afterRearranging(bool shown)
{
    // The window keeps its choice: the standby item stays shown when it was.
    if (!shown)
        m_shown.reset();
    edited();
}

void PlanRun::edited()
{
    updateLine();
    Q_EMIT changed();
}

QString PlanRun::addChosen()
{
    const WindowState now = m_form.state();
    if (now.music.isEmpty())
        return QStringLiteral("Rien n'a été ajouté : aucune variante n'est choisie. Choisissez "
                              "une musique et sa variante, puis ajoutez-la.");
    if (planPlaying())
        return QStringLiteral("Rien n'a été ajouté : un exercice du programme joue ; ajoutez la "
                              "variante une fois qu'il s'est arrêté.");
    const QByteArray file = Library::wavFileName(now.folder, now.music, now.variant);
    if (const QString why = Plan::whyNoFile(file); !why.isEmpty())
        return QStringLiteral("Rien n'a été ajouté : « %1 » : %2.")
            .arg(Toolkit::decodeText(file), why);
    int length = -1;
    Plan::whyUnplayable(file, &length);
    Plan::Item item;
    item.label = Toolkit::decodeText(now.music);
    item.lengthS = length < 0 ? -1 : (length + 500) / 1000;
    const PlanChoice chosen{now.folder, now.music, now.variant};
    // The start point shown before the menu's press chose the row again, when it chose the same.
    if (m_menuStart && m_menuStart->choice == chosen)
        item.startMs = m_menuStart->startMs;
    else if (length > 0)
        item.startMs = m_form.startAt(length);
    m_menuStart.reset();
    if (!isOpen())
        openNew();
    const bool wasEmpty = document().items.isEmpty();
    const bool shown = standbyShown();
    m_session.add(std::move(item), file);
    afterRearranging(shown);
    if (wasEmpty && !m_form.state().playing) {
        // The first item: on standby at once, as when a plan is opened.
        m_shown.reset();
        showStandby();
    }
    return QString();
}

void PlanRun::moveItem(int from, int to)
{
    const bool shown = standbyShown();
    if (m_session.move(from, to))
        afterRearranging(shown);
}

void PlanRun::removeItem(int index)
{
    const bool shown = standbyShown();
    const bool standbyRemoved = runner().standby() == index;
    if (!m_session.remove(index))
        return;
    afterRearranging(shown);
    if (standbyRemoved && !m_form.state().playing && !document().items.isEmpty()) {
        m_shown.reset();
        showStandby();
    }
}

void PlanRun::setLabel(int index, const QString &label)
{
    if (m_session.setLabel(index, label))
        edited();
}

void PlanRun::setTimes(int index, int startMs, int stopMs, int fadeMs)
{
    if (!m_session.setTimes(index, startMs, stopMs, fadeMs))
        return;
    if (index == runner().standby())
        applyStandbyPoints();
    edited();
}

QString PlanRun::setSettings(int index, const Plan::Item &settings)
{
    if (!isOpen() || index < 0 || index >= document().items.size())
        return QString();
    if (settings.repeatFrom >= 1) {
        Plan::Item tried = document().items[index];
        tried.repeatFrom = settings.repeatFrom;
        tried.repeatTo = settings.repeatTo;
        tried.repeatTimes = settings.repeatTimes;
        const QByteArray wav = file(index);
        auto found = m_grids.find(wav);
        if (found == m_grids.end())
            found = m_grids.insert(wav, Beats::lookUpBeats(wav).grid);
        QString why;
        if (!Plan::repeatSpan(tried.repeatFrom, tried.repeatTo, tried.repeatTimes, *found,
                              m_session.lengthMs(index), &why))
            return QStringLiteral("La répétition n'est pas possible : %1.").arg(why);
    }
    if (!m_session.setSettings(index, settings))
        return QString();
    if (index == runner().standby() && !m_form.state().playing && standbyShown())
        m_form.setTempo(Plan::tempoOf(document().items[index]));
    edited();
    return QString();
}

void PlanRun::setLevels(bool matched, double targetLufs)
{
    if (!m_session.setLevels(matched, targetLufs))
        return;
    measureLevels();
    edited();
}

void PlanRun::setName(const QString &name)
{
    if (m_session.setName(name))
        edited();
}

Plan::SaveOutcome PlanRun::saveTo(const QByteArray &path, bool overwriteChanges)
{
    const Plan::SaveOutcome outcome = path.isEmpty() ? m_session.save(overwriteChanges)
                                                     : m_session.saveAs(path, overwriteChanges);
    if (outcome.saved())
        Q_EMIT changed();
    return outcome;
}

QString PlanRun::save(bool overwriteChanges)
{
    return saveTo(QByteArray(), overwriteChanges).message;
}

QString PlanRun::saveAs(const QByteArray &path, bool overwriteChanges)
{
    return saveTo(path, overwriteChanges).message;
}
