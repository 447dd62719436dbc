// SPDX-License-Identifier: GPL-3.0-or-later
#include "remotecontrol.h"

#include "planrun.h"
#include "title.h"
#include "unit1.h"

#include <audio/mediaplayer.h>
#include <audio/wavdecoder.h>
#include <library/naming.h>
#include <mpris/service.h>
#include <toolkit/guard.h>
#include <toolkit/progressbar.h>
#include <toolkit/text.h>

#include <QApplication>
#include <QDBusConnection>
#include <QScopedValueRollback>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace Unit1;

namespace {

// The program's name, and the desktop entry the program's entry ties it to.
Mpris::Identity program()
{
    return {QStringLiteral("Velmaro"), QGuiApplication::desktopFileName()};
}

// The length of a file that does not play yet; -1 when it cannot be played.
int lengthOfFile(const QByteArray &path)
{
    Audio::WavDecoder decoder;
    try {
        decoder.open(path);
    } catch (const Audio::OpenFailure &) {
        return -1;
    }
    return decoder.lengthMs();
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

RemoteControl::RemoteControl(TForm1 &form)
    : m_form(form)
    , m_state(*this)
{
    connect(&form, &TForm1::Changed, this, &RemoteControl::windowChanged);
    connect(&form, &TForm1::Seeked, this, &RemoteControl::windowSeeked);
    if (form.Programme)
        connect(form.Programme, &PlanRun::changed, this, &RemoteControl::windowChanged);
    windowChanged();
}

RemoteControl::~RemoteControl() = default;

bool RemoteControl::publish(QString *why)
{
    m_service = std::make_unique<Mpris::Service>(m_state, program(), QDBusConnection::sessionBus());
    return m_service->publish(why);
}

bool RemoteControl::publish(const QString &connectionName, QString *why)
{
    m_service =
        std::make_unique<Mpris::Service>(m_state, program(), QDBusConnection(connectionName));
    return m_service->publish(why);
}

QString RemoteControl::busName() const
{
    return m_service ? m_service->busName() : QString();
}

void RemoteControl::windowChanged()
{
    if (Joue && !m_wasPlaying)
        m_playing = {Repertoire, Musique, Vitesse};
    m_wasPlaying = Joue != 0;
    m_state.update(snapshot());
}

void RemoteControl::windowSeeked()
{
    if (!m_seeking)
        m_state.jumped();
}

Mpris::Track RemoteControl::trackOf(const Choice &choice, int lengthMs) const
{
    QByteArray folder = choice.folder;
    if (folder.endsWith('/'))
        folder.chop(1);
    return {Toolkit::decodeText(musicTitle(choice.music, choice.variant)),
            Toolkit::decodeText(folder),
            fileUrl(Library::wavFileName(choice.folder, choice.music, choice.variant)),
            lengthMs < 0 ? -1 : int64_t(lengthMs) * 1000};
}

Mpris::Snapshot RemoteControl::snapshot() const
{
    Mpris::Snapshot s;
    s.playing = Joue != 0;
    s.chosen = !Musique.isEmpty();
    if (s.playing) {
        s.track = trackOf(m_playing, m_form.MediaPlayer->Length());
    } else if (s.chosen) {
        const Choice chosen{Repertoire, Musique, Vitesse};
        s.track = trackOf(chosen, lengthOfFile(Library::wavFileName(Repertoire, Musique, Vitesse)));
    }
    // An item of a lesson plan is named by its place and exercise, the album by the plan.
    if (const PlanRun *plan = m_form.Programme; plan && plan->isOpen()) {
        s.canGoNext = plan->canGoNext();
        s.canGoPrevious = plan->canGoPrevious();
        const int item = s.playing ? plan->runner().playing()
            : plan->standbyShown() ? plan->runner().standby()
                                   : -1;
        if (item >= 0 && (s.playing || s.chosen)) {
            s.track.title = plan->itemTitle(item);
            s.track.album = plan->name();
        }
    }
    return s;
}

int RemoteControl::trackLengthMs() const
{
    const int64_t us = m_state.track().lengthUs;
    return us < 0 ? -1 : int(us / 1000);
}

bool RemoteControl::busy() const
{
    // A message box waits for the user: a request now could stack a second one.
    return QApplication::activeModalWidget() != nullptr;
}

void RemoteControl::play()
{
    if (!Joue)
        Toolkit::runGuarded([this] { m_form.RemoteClick(&m_form); });
}

void RemoteControl::stop()
{
    if (Joue)
        Toolkit::runGuarded([this] { m_form.RemoteClick(&m_form); });
}

void RemoteControl::seek(int64_t positionUs)
{
    // The pixel of the bar that a press would land on for that position; a press lands on the
    // bar, whose last pixel is one short of its width.
    const int width = m_form.ProgressBar->width();
    const int64_t lengthUs = m_state.track().lengthUs;
    if (width <= 0 || lengthUs < 0)
        return;
    const int64_t pixel = lengthUs > 0 ? positionUs * width / lengthUs : 0;
    const int x = int(std::clamp<int64_t>(pixel, 0, width - 1));
    const QScopedValueRollback seeking(m_seeking, true);
    Toolkit::runGuarded([this, x] {
        m_form.ProgressBarMouseDown(m_form.ProgressBar, Qt::LeftButton, Qt::NoModifier, x, 0);
    });
}

int64_t RemoteControl::positionUs() const
{
    if (Joue)
        return int64_t(m_form.MediaPlayer->Position()) * 1000;
    // Stopped: where a start would begin.
    if (m_form.startMs() >= 0 && !Musique.isEmpty())
        return int64_t(m_form.startMs()) * 1000;
    const int lengthMs = trackLengthMs();
    const int width = m_form.ProgressBar->width();
    if (Musique.isEmpty() || lengthMs <= 0 || width <= 0)
        return 0;
    const int64_t at = int64_t(lengthMs) * std::clamp(Debut, 0, width) / width;
    return at * 1000;
}

void RemoteControl::next()
{
    if (m_form.Programme)
        Toolkit::runGuarded([this] { m_form.Programme->next(); });
}

void RemoteControl::previous()
{
    if (m_form.Programme)
        Toolkit::runGuarded([this] { m_form.Programme->previous(); });
}

void RemoteControl::raise()
{
    m_form.setWindowState(m_form.windowState() & ~Qt::WindowMinimized);
    m_form.show();
    m_form.raise();
    m_form.activateWindow();
}

void RemoteControl::quit()
{
    // As the window manager's close does.
    m_form.close();
}

std::unique_ptr<RemoteControl> startRemoteControl(TForm1 &form)
{
    auto remote = std::make_unique<RemoteControl>(form);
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
