// SPDX-License-Identifier: GPL-3.0-or-later
#include "planrun.h"

#include <app/window/unit1.h>
#include <app/window/windowdescription.h>
#include <spoken/spokentext.h>

#include <audio/mediaplayer.h>
#include <library/naming.h>
#include <toolkit/announcer.h>
#include <toolkit/guard.h>
#include <toolkit/label.h>
#include <toolkit/progressbar.h>
#include <toolkit/text.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QShortcut>
#include <QTimer>

using namespace Unit1;
using namespace Spoken;

namespace {

QByteArray workingFolder()
{
    return QFile::encodeName(QDir::currentPath());
}

QString clockText(int ms)
{
    const int seconds = (std::max(ms, 0) + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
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

QString PlanRun::name() const
{
    if (!m_document.name.isEmpty())
        return m_document.name;
    if (!m_path.isEmpty())
        return QFileInfo(QFile::decodeName(m_path)).completeBaseName();
    return QStringLiteral("Programme");
}

QString PlanRun::itemLine(int index) const
{
    if (index < 0 || index >= m_document.items.size())
        return QString();
    QString label = m_document.items[index].label;
    if (label.isEmpty())
        label = Toolkit::decodeText(
            Library::musicName(m_files[index].mid(m_files[index].lastIndexOf('/') + 1)));
    return QStringLiteral("%1/%2 %3").arg(index + 1).arg(m_document.items.size()).arg(label);
}

QString PlanRun::itemTitle(int index) const
{
    const std::optional<PlanChoice> choice = choiceFor(file(index));
    if (!choice)
        return itemLine(index);
    return itemLine(index) + QStringLiteral(" — ")
        + Toolkit::decodeText(Library::musicTitle(choice->music, choice->variant));
}

QStringList PlanRun::notes(int index) const
{
    if (index < 0 || index >= m_lengths.size() || m_lengths[index] < 0)
        return {};
    return playbackOf(index).warnings;
}

bool PlanRun::standbyShown() const
{
    return m_open && m_runner.standby() >= 0 && m_shown
        && *m_shown == PlanChoice{Repertoire, Musique, Vitesse};
}

int PlanRun::timeLeftMs() const
{
    if (!planPlaying() || !Joue)
        return -1;
    // The stop the play was started with, whatever the editor has changed since.
    const int stop = m_form.MediaPlayer->stopTime();
    const int end = stop >= 0 ? stop : m_form.MediaPlayer->Length();
    return std::max(0, end - m_form.MediaPlayer->Position());
}

bool PlanRun::canGoNext() const
{
    if (!m_open)
        return false;
    return (!planPlaying() && m_runner.standby() >= 0 && !standbyShown()) || m_runner.canGoNext();
}

bool PlanRun::canGoPrevious() const
{
    if (!m_open)
        return false;
    return (!planPlaying() && m_runner.standby() >= 0 && !standbyShown())
        || m_runner.canGoPrevious();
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
    if (!m_open)
        return;
    // After a choice by hand, the first press brings the plan back where it was.
    if (!planPlaying() && m_runner.standby() >= 0 && !standbyShown()) {
        if (Joue)
            stopWindowPlay();
        showStandby();
        return;
    }
    switch (forward ? m_runner.next() : m_runner.previous()) {
    case Plan::Runner::Action::ChooseStandby:
        if (Joue)
            updateLine(); // a play by hand after the end of the plan goes on
        else
            showStandby();
        break;
    case Plan::Runner::Action::Play:
        // The runner counted the cut play as ended: it is not told again.
        notePlayed();
        stopWindowPlay();
        showStandby();
        // Unless the item could be shown, a click would play again what the window still shows.
        m_starting = true;
        if (standbyShown())
            startWindowPlay();
        m_starting = false;
        if (!Joue) {
            // The item did not start (the window said why): the plan goes on past it.
            m_runner.ended();
            notePlayed();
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
    if (!m_open || index < 0 || index >= m_document.items.size())
        return;
    m_runner.setStandby(index);
    m_skipped.clear();
    if (!Joue) {
        m_shown.reset();
        showStandby();
    }
    updateLine();
    Q_EMIT changed();
}

void PlanRun::listen(int index)
{
    if (!m_open || index < 0 || index >= m_document.items.size())
        return;
    if (Joue) {
        const bool plan = planPlaying();
        stopWindowPlay();
        if (plan) {
            m_runner.ended();
            notePlayed();
        }
    }
    setStandby(index);
    if (standbyShown())
        startWindowPlay();
}

bool PlanRun::checkPlayable(int index)
{
    int length = -1;
    m_problems[index] = whyUnplayable(m_files[index], &length);
    m_lengths[index] = length;
    return m_problems[index].isEmpty();
}

Plan::Playback PlanRun::playbackOf(int index) const
{
    if (index < 0 || index >= m_document.items.size())
        return {};
    return Plan::playback(m_document.items[index], m_lengths[index]);
}

void PlanRun::showStandby()
{
    if (!m_open)
        return;
    m_skipped.clear();
    if (Joue) {
        // A play by hand goes on: the standby item is shown once it ends and Next brings it.
        updateLine();
        return;
    }
    QStringList passed;
    int playable = -1; // the item found playable on the way
    m_runner.skipUnplayable([this, &passed, &playable](int index) {
        if (checkPlayable(index))
            return (playable = index), true;
        passed << QStringLiteral("%1 passé : %2").arg(itemLine(index), m_problems[index]);
        return false;
    });
    m_skipped = passed.join(QStringLiteral(" ; "));
    const int standby = m_runner.standby();
    const bool canPlay = standby >= 0 && (standby == playable || checkPlayable(standby));
    const std::optional<PlanChoice> choice = canPlay ? choiceFor(m_files[standby]) : std::nullopt;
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
    if (!standbyShown() || Joue)
        return;
    const int standby = m_runner.standby();
    const Plan::Playback playback = playbackOf(standby);
    // A start at the beginning shows "Début", as a choice by hand does.
    if (playback.startMs > 0)
        m_form.setStartPoint(playback.startMs, m_lengths[standby]);
    else if (m_form.startMs() >= 0) // an earlier start of this item, edited to 0: shown anew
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

void PlanRun::goAsked(bool &allow)
{
    if (!m_open)
        return;
    if (!m_guard.accept(m_clock.elapsed())) {
        allow = false;
        return;
    }
    // A file that went away since it came on standby: passed over, and nothing starts.
    if (!Joue && standbyShown() && !whyNoFile(m_files[m_runner.standby()]).isEmpty()) {
        allow = false;
        showStandby();
    }
}

void PlanRun::playStarted()
{
    if (!m_open)
        return;
    m_skipped.clear();
    // GO on the standby item; anything else is a play by hand, which the plan does not count.
    if (!m_starting && standbyShown())
        m_runner.go();
    updateLine();
    Q_EMIT changed();
}

void PlanRun::playEnded()
{
    if (!m_open || m_cutting)
        return;
    if (!planPlaying()) {
        updateLine();
        return;
    }
    m_runner.ended();
    notePlayed();
    // The window no longer shows the standby item; a GO before it does plays what it shows.
    m_shown.reset();
    // After the window's handler has finished (a tick still releases the ended play's captions).
    QTimer::singleShot(0, this, [this] { Toolkit::runGuarded([this] { showStandby(); }); });
    updateLine();
    Q_EMIT changed();
}

void PlanRun::ticked()
{
    if (!m_open || !planPlaying())
        return;
    // The stop the sound fades to (set before the play began), even if edited since.
    const int stop = m_form.MediaPlayer->stopTime();
    if (stop >= 0 && m_form.MediaPlayer->Position() >= stop && !m_stopping) {
        // Silent from the stop time on already: the play ends as a click ends it.
        m_stopping = true;
        QTimer::singleShot(0, this, [this] {
            m_stopping = false;
            if (Joue && planPlaying())
                Toolkit::runGuarded([this] { m_form.stop(); });
        });
    }
    updateLine();
    Q_EMIT changed();
}

void PlanRun::windowChanged()
{
    if (!m_open)
        return;
    // The stop time belongs to the standby item: a choice by hand plays to its end.
    if (!Joue) {
        if (standbyShown())
            applyStandbyPoints();
        else
            m_form.MediaPlayer->setStopTime(-1, 0);
    }
    updateLine();
    Q_EMIT changed();
}

void PlanRun::notePlayed()
{
    for (int i = 0; i < m_played.size(); ++i)
        m_played[i] = m_played[i] || m_runner.played(i);
}

void PlanRun::updateLine()
{
    Toolkit::TLabel *label = m_form.Label_Programme;
    if (!m_open) {
        m_line.clear();
        label->hide();
        return;
    }
    QString text;
    if (m_document.items.isEmpty())
        text = QStringLiteral("Programme vide");
    else if (planPlaying())
        text = itemLine(m_runner.playing()) + QStringLiteral(" — reste ") + clockText(timeLeftMs());
    else if (m_runner.standby() < 0)
        text = QStringLiteral("Programme terminé");
    else if (standbyShown())
        text = itemLine(m_runner.standby());
    else
        text = QStringLiteral("Choix à la main ; en attente : ") + itemLine(m_runner.standby());
    if (const int item = planPlaying() ? m_runner.playing() : m_runner.standby();
        item >= 0 && !notes(item).isEmpty())
        text += QStringLiteral(" (") + notes(item).join(QLatin1Char(' ')) + QLatin1Char(')');
    if (!m_skipped.isEmpty())
        text += QStringLiteral(" (") + m_skipped + QLatin1Char(')');
    m_line = text;
    label->setCaption(text);
    label->show();
}

// --- Opening, editing, saving

QString PlanRun::open(const QByteArray &path)
{
    Plan::ReadResult result = Plan::readFile(path);
    if (!result.error.isEmpty())
        return result.error;
    takeDocument(path, std::move(result.document));
    m_bytes = result.bytes;
    m_warnings = result.warnings;
    return QString();
}

void PlanRun::openNew()
{
    takeDocument(QByteArray(), Plan::Document());
}

void PlanRun::takeDocument(const QByteArray &path, Plan::Document document)
{
    m_open = true;
    m_path = path;
    m_document = std::move(document);
    m_warnings.clear();
    m_files.clear();
    m_problems.clear();
    const QByteArray here = workingFolder();
    for (const Plan::Item &item : std::as_const(m_document.items)) {
        m_files << pathFromHere(Plan::resolvedPath(path, item), here);
        m_problems << whyNoFile(m_files.last());
    }
    m_lengths = QList<int>(m_files.size(), -1);
    m_played = QList<bool>(m_files.size(), false);
    m_bytes = QByteArray();
    m_modified = false;
    for (QShortcut *key : std::as_const(m_keys))
        key->setEnabled(true);
    ++m_revision;
    m_runner.reset(int(m_files.size()));
    m_shown.reset();
    showStandby();
}

void PlanRun::restart(int standby)
{
    ++m_revision;
    const bool shown = standbyShown();
    m_runner.reset(int(m_files.size()));
    m_runner.setStandby(std::clamp(standby, 0, int(m_files.size()) - 1));
    // The window keeps its choice: the standby item stays shown when it was.
    if (!shown)
        m_shown.reset();
    edited();
}

void PlanRun::edited()
{
    m_modified = true;
    updateLine();
    Q_EMIT changed();
}

bool PlanRun::addChosen()
{
    if (Musique.isEmpty() || planPlaying())
        return false;
    if (!m_open)
        openNew();
    const QByteArray file = Library::wavFileName(Repertoire, Musique, Vitesse);
    int length = -1;
    const QString problem = whyUnplayable(file, &length);
    Plan::Item item;
    item.label = Toolkit::decodeText(Musique);
    item.location = m_path.isEmpty() ? file : Plan::locationFor(m_path, file);
    item.lengthS = length < 0 ? -1 : (length + 500) / 1000;
    // The start point the window shows: to the millisecond when the plan set it.
    if (standbyShown() && m_form.startMs() >= 0)
        item.startMs = m_form.startMs();
    else if (length > 0 && m_form.ProgressBar->width() > 0)
        item.startMs = int(qint64(length) * std::clamp(Debut, 0, m_form.ProgressBar->width())
                           / m_form.ProgressBar->width());
    const int standby = m_runner.standby();
    m_document.items << item;
    m_files << file;
    m_problems << problem;
    m_lengths << length;
    m_played << false;
    restart(standby < 0 ? int(m_files.size()) - 1 : standby);
    if (m_files.size() == 1 && !Joue) {
        // The first item: on standby at once, as when a plan is opened.
        m_shown.reset();
        showStandby();
    }
    return true;
}

void PlanRun::moveItem(int from, int to)
{
    const int count = int(m_files.size());
    if (!canRearrange() || from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    m_document.items.move(from, to);
    m_files.move(from, to);
    m_problems.move(from, to);
    m_lengths.move(from, to);
    m_played.move(from, to);
    // The standby item keeps its place in the run, wherever its row goes.
    int standby = m_runner.standby();
    if (standby == from)
        standby = to;
    else if (from < standby && to >= standby)
        --standby;
    else if (from > standby && to <= standby && standby >= 0)
        ++standby;
    restart(standby);
}

void PlanRun::removeItem(int index)
{
    if (!canRearrange() || index < 0 || index >= m_files.size())
        return;
    const int standby = m_runner.standby();
    const bool standbyRemoved = standby == index;
    m_document.items.removeAt(index);
    m_files.removeAt(index);
    m_problems.removeAt(index);
    m_lengths.removeAt(index);
    m_played.removeAt(index);
    restart(standby > index ? standby - 1 : standby);
    if (standbyRemoved && !Joue && !m_files.isEmpty()) {
        m_shown.reset();
        showStandby();
    }
}

void PlanRun::setLabel(int index, const QString &label)
{
    if (!m_open || index < 0 || index >= m_files.size() || m_document.items[index].label == label)
        return;
    m_document.items[index].label = label;
    edited();
}

void PlanRun::setTimes(int index, int startMs, int stopMs, int fadeMs)
{
    if (!m_open || index < 0 || index >= m_files.size())
        return;
    Plan::Item &item = m_document.items[index];
    if (item.startMs == startMs && item.stopMs == stopMs && item.fadeMs == fadeMs)
        return;
    item.startMs = std::max(startMs, 0);
    item.stopMs = stopMs;
    item.fadeMs = fadeMs;
    if (index == m_runner.standby())
        applyStandbyPoints();
    edited();
}

void PlanRun::setName(const QString &name)
{
    if (!m_open || m_document.name == name)
        return;
    m_document.name = name;
    edited();
}

bool PlanRun::changedOnDisk() const
{
    if (m_path.isEmpty())
        return false;
    QFile file(QFile::decodeName(m_path));
    if (!file.open(QIODevice::ReadOnly))
        return !m_bytes.isNull();
    return m_bytes.isNull() || file.readAll() != m_bytes;
}

QString PlanRun::save(bool overwriteChanges)
{
    if (m_path.isEmpty())
        return QStringLiteral("Ce programme n'a pas encore de fichier : choisissez où "
                              "l'enregistrer.");
    return saveAs(m_path, overwriteChanges);
}

QString PlanRun::saveAs(const QByteArray &path, bool overwriteChanges)
{
    if (!m_open)
        return QString();
    // Each location as seen from the new plan's folder; one that names no file here stays.
    Plan::Document document = m_document;
    for (qsizetype i = 0; i < document.items.size(); ++i)
        if (choiceFor(m_files[i]))
            document.items[i].location = Plan::locationFor(path, m_files[i]);
    // Another path was chosen in a file dialog, which asked before replacing a file.
    const QString failed = path == m_path && !overwriteChanges
        ? Plan::saveIfUnchanged(path, document, m_bytes)
        : Plan::save(path, document);
    if (!failed.isEmpty())
        return failed;
    m_path = path;
    m_bytes = Plan::write(document);
    m_document = std::move(document);
    m_modified = false;
    Q_EMIT changed();
    return QString();
}
