// SPDX-License-Identifier: GPL-3.0-or-later
#include "planrun.h"

#include <app/window/listmenu.h>
#include <app/window/unit1.h>
#include <app/window/windowdescription.h>
#include <spoken/spokentext.h>

#include <audio/mediaplayer.h>
#include <audio/wavlength.h>
#include <library/naming.h>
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

QString cut(const QString &text, int chars)
{
    return text.size() <= chars ? text : text.left(chars - 1) + QChar(0x2026);
}

} // namespace

PlanRun::PlanRun(TForm1 &form)
    : QObject(&form)
    , m_form(form)
    , m_announcer(new Toolkit::TAnnouncer(&form))
{
    m_announcer->setObjectName(QStringLiteral("AnnoncePlan"));
    m_clock.start();
    connect(&form, &TForm1::GoAsked, this, &PlanRun::goAsked, Qt::DirectConnection);
    connect(&form, &TForm1::PlayStarted, this, &PlanRun::playStarted);
    connect(&form, &TForm1::PlayEnded, this, &PlanRun::playEnded);
    connect(&form, &TForm1::Ticked, this, &PlanRun::ticked);
    connect(&form, &TForm1::Changed, this, &PlanRun::windowChanged);
    // Before the press chooses the row again (which takes the start point back to "Début").
    connect(form.VariantsMenu, &ListMenu::Opening, this, &PlanRun::noteMenuStart);
    connect(form.VariantsMenu, &QMenu::aboutToHide, this, [this] {
        // After the entry chosen in it, which runs once the menu is hidden.
        QTimer::singleShot(0, this, [this] { m_menuStart.reset(); });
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
    const int stop = m_form.MediaPlayer->stopTime();
    const int end = stop >= 0 ? stop : m_form.MediaPlayer->Length();
    return std::max(0, end - m_form.MediaPlayer->Position());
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
        m_form.MediaPlayer->setStopTime(-1, 0);
    } else {
        showChoice(m_form, *choice);
        m_shown = choice;
        applyStandbyPoints();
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
    m_form.MediaPlayer->setStopTime(playback.stopMs, playback.fadeMs);
}

void PlanRun::stopWindowPlay()
{
    m_cutting = true;
    Toolkit::runGuarded([this] { m_form.stop(); });
    m_cutting = false;
}

void PlanRun::startWindowPlay()
{
    Toolkit::runGuarded([this] { m_form.start(); });
}

// --- What the window tells

void PlanRun::noteMenuStart()
{
    const WindowState now = m_form.state();
    m_menuStart.reset();
    if (now.music.isEmpty())
        return;
    const int length = Audio::lengthOfWav(Library::wavFileName(now.folder, now.music, now.variant));
    if (length > 0)
        m_menuStart = MenuStart{{now.folder, now.music, now.variant}, m_form.startAt(length)};
}

void PlanRun::goAsked(bool &allow)
{
    if (!isOpen())
        return;
    if (!m_guard.accept(m_clock.elapsed())) {
        allow = false;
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
    // GO on the standby item; anything else is a play by hand, which the plan does not count.
    if (!m_starting && standbyShown())
        m_session.runner().go();
    updateLine();
    Q_EMIT changed();
}

void PlanRun::playEnded()
{
    if (!isOpen() || m_cutting)
        return;
    if (!planPlaying()) {
        updateLine();
        return;
    }
    m_session.runner().ended();
    m_session.notePlayed();
    // The window no longer shows the standby item; a GO before it does plays what it shows.
    m_shown.reset();
    // After the window's handler has finished (a tick still releases the ended play's captions).
    QTimer::singleShot(0, this, [this] { Toolkit::runGuarded([this] { showStandby(); }); });
    updateLine();
    Q_EMIT changed();
}

void PlanRun::ticked()
{
    if (!isOpen() || !planPlaying())
        return;
    // The stop the sound fades to (set before the play began), even if edited since.
    const int stop = m_form.MediaPlayer->stopTime();
    if (stop >= 0 && m_form.MediaPlayer->Position() >= stop && !m_stopping) {
        // Silent from the stop time on already: the play ends as a click ends it.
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
    // The stop time belongs to the standby item: a choice by hand plays to its end.
    if (!now.playing) {
        if (standbyShown())
            applyStandbyPoints();
        else
            m_form.MediaPlayer->setStopTime(-1, 0);
    }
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
    else if (run.standby() < 0)
        text = QStringLiteral("Programme terminé");
    else if (standbyShown())
        text = itemLine(run.standby());
    else
        text = QStringLiteral("Choix à la main ; en attente : ") + itemLine(run.standby());
    if (const int item = planPlaying() ? run.playing() : run.standby();
        item >= 0 && !notes(item).isEmpty())
        text += QStringLiteral(" (") + notes(item).join(QLatin1Char(' ')) + QLatin1Char(')');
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
    if (itemWasPlaying && m_form.state().playing)
        stopWindowPlay();
    m_form.MediaPlayer->setStopTime(-1, 0);
    for (QShortcut *key : std::as_const(m_keys))
        key->setEnabled(true);
    m_shown.reset();
    m_skipped.clear();
    showStandby();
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
