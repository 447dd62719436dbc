// SPDX-License-Identifier: GPL-3.0-or-later
#include "mprisbridge.h"

#include <app/lessonplan/planrun.h>
#include <app/window/unit1.h>

#include <audio/mediaplayer.h>
#include <fsworker/asker.h>
#include <library/naming.h>
#include <mpris/service.h>
#include <toolkit/guard.h>
#include <toolkit/text.h>

#include <QApplication>
#include <QDBusConnection>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// The program's name, and the desktop entry the program's entry ties it to.
Mpris::Identity program()
{
    return {QStringLiteral("Velmaro"), QGuiApplication::desktopFileName()};
}

// A file URL made from the name's bytes, whatever their encoding, so it names the very file.
QString fileUrl(const QByteArray &relativePath)
{
    // A working folder that was removed gives a URL relative to nothing, not an error.
    std::error_code failed;
    const std::string here = std::filesystem::current_path(failed).native();
    const QByteArray path = QByteArray(here.data(), qsizetype(here.size())) + '/' + relativePath;
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

} // namespace

MprisBridge::MprisBridge(TForm1 &form, PlanRun *plan)
    : m_form(form)
    , m_plan(plan)
    , m_state(*this)
    , m_disk(new FsWorker::Asker(*form.disk(), this))
{
    connect(&form, &TForm1::Changed, this, &MprisBridge::windowChanged);
    connect(&form, &TForm1::Seeked, this, &MprisBridge::windowSeeked);
    if (plan)
        connect(plan, &PlanRun::changed, this, &MprisBridge::windowChanged);
    windowChanged();
}

MprisBridge::~MprisBridge() = default;

bool MprisBridge::publish(QString *why)
{
    m_service = std::make_unique<Mpris::Service>(m_state, program(), QDBusConnection::sessionBus());
    return m_service->publish(why);
}

bool MprisBridge::publish(const QString &connectionName, QString *why)
{
    m_service =
        std::make_unique<Mpris::Service>(m_state, program(), QDBusConnection(connectionName));
    return m_service->publish(why);
}

QString MprisBridge::busName() const
{
    return m_service ? m_service->busName() : QString();
}

void MprisBridge::windowChanged()
{
    const WindowState now = m_form.state();
    if (now.playing && !m_wasPlaying)
        m_playing = {now.folder, now.music, now.variant};
    m_wasPlaying = now.playing;
    if (!now.playing && !now.music.isEmpty()) {
        // Asked at each change, as the file may have changed: the worker reads the header again
        // only then. Applied at once on a disk that answers within the window's wait.
        const Choice chosen{now.folder, now.music, now.variant};
        FsWorker::Action header;
        header.wav = Library::wavFileName(now.folder, now.music, now.variant);
        m_disk->ask(header, [this, chosen](const FsWorker::Answer &read) {
            m_lengthOf = chosen;
            m_lengthMs = read.header ? read.header->lengthMs : -1;
            m_state.update(snapshot());
        });
        if (!m_disk->isPending())
            return;
    } else {
        m_disk->cancel();
    }
    // Until the length is read: the one read before for the same choice, or none.
    m_state.update(snapshot());
}

void MprisBridge::windowSeeked()
{
    if (!m_seeking)
        m_state.jumped();
}

Mpris::Track MprisBridge::trackOf(const Choice &choice, int lengthMs) const
{
    QByteArray folder = choice.folder;
    if (folder.endsWith('/'))
        folder.chop(1);
    return {Toolkit::decodeText(Library::musicTitle(choice.music, choice.variant)),
            Toolkit::decodeText(folder),
            fileUrl(Library::wavFileName(choice.folder, choice.music, choice.variant)),
            lengthMs < 0 ? -1 : int64_t(lengthMs) * 1000};
}

Mpris::Snapshot MprisBridge::snapshot() const
{
    const WindowState now = m_form.state();
    Mpris::Snapshot s;
    s.playing = now.playing;
    s.chosen = !now.music.isEmpty();
    s.rate = now.tempo / 100.0;
    if (s.playing) {
        s.track = trackOf(m_playing, now.lengthMs);
    } else if (s.chosen) {
        const Choice chosen{now.folder, now.music, now.variant};
        s.track = trackOf(chosen, chosen == m_lengthOf ? m_lengthMs : -1);
    }
    // An item of a lesson plan is named by its place and exercise, the album by the plan.
    if (const PlanRun *plan = m_plan; plan && plan->isOpen()) {
        s.canGoNext = plan->canGoNext();
        s.canGoPrevious = plan->canGoPrevious();
        const int item = s.playing ? plan->runner().playing()
            : plan->standbyShown() ? plan->runner().standby()
                                   : -1;
        if (item >= 0 && (s.playing || s.chosen)) {
            s.track.title = plan->itemTitle(item);
            s.track.album = plan->name();
        }
        // As the plan's line says them (a repeat by R on a play by hand too); the countdown
        // changes the metadata once a second.
        for (const QString &said : {plan->waitText(), plan->repeatText()})
            if (!said.isEmpty() && (s.playing || s.chosen))
                s.track.comment << said;
    }
    return s;
}

int MprisBridge::trackLengthMs() const
{
    const int64_t us = m_state.track().lengthUs;
    return us < 0 ? -1 : int(us / 1000);
}

bool MprisBridge::busy() const
{
    // A message box waits for the user: a request now could stack a second one.
    return QApplication::activeModalWidget() != nullptr;
}

void MprisBridge::play()
{
    if (!m_form.state().playing)
        Toolkit::runGuarded([this] { m_form.RemoteClick(&m_form); });
}

void MprisBridge::stop()
{
    if (m_form.state().playing)
        Toolkit::runGuarded([this] { m_form.RemoteClick(&m_form); });
    else
        m_form.stop(); // nothing plays: it ends a wait before a play, if one counts down
}

void MprisBridge::seek(int64_t positionUs)
{
    if (m_state.track().lengthUs < 0)
        return;
    const QScopedValueRollback seeking(m_seeking, true);
    // Past the end: its last millisecond, so that the play goes on to its end.
    const int64_t lastMs = std::max<int64_t>(m_state.track().lengthUs / 1000 - 1, 0);
    const int ms = int(std::clamp<int64_t>(positionUs / 1000, 0, lastMs));
    Toolkit::runGuarded([this, ms] { m_form.seekTo(ms); });
}

int64_t MprisBridge::positionUs() const
{
    const WindowState now = m_form.state();
    if (now.playing)
        return int64_t(now.positionMs) * 1000;
    // Stopped: where a start would begin.
    const int lengthMs = trackLengthMs();
    if (now.music.isEmpty() || lengthMs <= 0)
        return 0;
    return int64_t(m_form.startAt(lengthMs)) * 1000;
}

void MprisBridge::next()
{
    if (m_plan)
        Toolkit::runGuarded([this] { m_plan->next(); });
}

void MprisBridge::previous()
{
    if (m_plan)
        Toolkit::runGuarded([this] { m_plan->previous(); });
}

void MprisBridge::setRate(double rate)
{
    Toolkit::runGuarded([this, rate] { m_form.setTempo(int(std::lround(rate * 100))); });
}

void MprisBridge::raise()
{
    m_form.setWindowState(m_form.windowState() & ~Qt::WindowMinimized);
    m_form.show();
    m_form.raise();
    m_form.activateWindow();
}

void MprisBridge::quit()
{
    // As the window manager's close does.
    m_form.close();
}

std::unique_ptr<MprisBridge> startMprisBridge(TForm1 &form, PlanRun *plan)
{
    auto remote = std::make_unique<MprisBridge>(form, plan);
    QString why;
    if (!remote->publish(&why)) {
        why.replace(QLatin1Char('\n'), QLatin1Char(' '));
        std::fprintf(stderr,
                     "velmaro: no media keys or remote control from the desktop (D-Bus session "
                     "bus: %s)\n",
                     qPrintable(why));
    }
    return remote;
}
