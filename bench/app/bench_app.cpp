// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the window against the audio server of the test command (scripts/pulse.sh
// starts one; run this with its environment). The window is the real one, offscreen, with its
// real 100 ms timer and its real audio output on the server's default sink; the reference is
// the media player alone, on the same sink, the same file, in the same run.
//
//   bench_app [ticks|click|remote|plan|editor|phone|share]...   (default: all seven)
//   VELMARO_BENCH_SECONDS sets each span of ticks (default 10 s)
#include "audio/mediaplayer.h"
#include "audio/shutdown.h"
#include "cues/cuecursor.h"
#include "toolkit/edit.h"
#include "toolkit/progressbar.h"
#include <app/assembly.h>
#include <app/window/unit1.h>

#include "phone_remote.h"
#include "plan_bench.h"
#include "remote_click.h"
#include "shared_folder.h"

#include "fixture.h"
#include "measure.h"
#include "monitor.h"
#include "tablerow.h"
#include "wavfile.h"

#include <QApplication>
#include <QAudioDevice>
#include <QEventLoop>
#include <QMediaDevices>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using Audio::MediaMode;
using Audio::TMediaPlayer;

namespace {

constexpr int Rate = 48000;
constexpr int Rounds = 10;
const QByteArray Folder = "Valses/";
const QByteArray Music = "Valse";

// CPU of the whole process (every thread: the audio server's client and Qt's own included) per
// second of wall time while the event loop runs, one sample a second for `seconds`; a second
// in which `still()` no longer held is no sample of what was meant.
std::vector<double> cpuPerSecond(int seconds, const std::function<bool()> &still)
{
    std::vector<double> samples;
    for (int i = 0; i < seconds; ++i) {
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        const double c0 = ownCpuMs(), t0 = nowMs();
        loop.exec();
        if (still())
            samples.push_back((ownCpuMs() - c0) / ((nowMs() - t0) / 1000.0));
    }
    return samples;
}

WindowParts openParts;

std::unique_ptr<TForm1> openWindow()
{
    Unit1::resetState();
    resetCueCursor();
    auto form = std::make_unique<TForm1>();
    openParts = assembleWindow(*form);
    form->showMaximisedOnScreen();
    if (!QTest::qWaitForWindowExposed(form.get()))
        std::printf("the window was never exposed\n");
    form->Edit_repertoire->setText(Folder);
    form->Edit_fichiers->setText(Music);
    spin(300);
    return form;
}

// A point of the window's own background, where a click is the window's click.
QPoint backgroundPoint(TForm1 &form)
{
    for (int y = form.height() / 2; y > 0; y -= 4)
        for (int x = form.width() / 2; x < form.width(); x += 4)
            if (!form.childAt(x, y))
                return {x, y};
    return {1, 1};
}

// The floors of a window that wakes ten times a second: an empty maximised window whose 100 ms
// timer does nothing, or moves a progress bar as wide as the window's by three pixels at each
// tick (a music of 25 s on it).
class EmptyWindow
{
public:
    explicit EmptyWindow(bool movingBar)
    {
        auto *bar = new Toolkit::TProgressBar(&m_window);
        bar->setGeometry(8, 208, m_window.screen()->availableGeometry().width() - 16, 33);
        bar->setMax(1 << 30);
        m_window.showMaximized();
        if (!QTest::qWaitForWindowExposed(&m_window))
            std::printf("the empty window was never exposed\n");
        m_timer.setInterval(Unit1::TickInterval);
        QObject::connect(&m_timer, &QTimer::timeout, [this, bar, movingBar] {
            if (movingBar)
                bar->setPositionNow(
                    int(int64_t(bar->Max()) * (++m_ticks * 3 % bar->width()) / bar->width()));
        });
    }
    QTimer &timer() { return m_timer; }

private:
    QWidget m_window;
    QTimer m_timer;
    int m_ticks = 0;
};

// The cost of the tick: the window idle, and playing, against the player alone playing and
// against the empty windows. The five take a second each in turn, so that the drift of a
// shared machine falls on all of them alike; whatever is not measured has its timer stopped.
void benchTicks(int seconds)
{
    auto form = openWindow();
    form->Timer->stop();
    EmptyWindow still(false), movingBar(true);
    TMediaPlayer player;
    int ticks = 0;
    QObject::connect(form->Timer, &QTimer::timeout, [&] { ++ticks; });
    std::vector<double> alone, empty, moving, idle, playing;
    int idleTicks = 0, playingTicks = 0;
    const auto add = [](std::vector<double> &to, const std::vector<double> &span) {
        to.insert(to.end(), span.begin(), span.end());
    };
    const auto timed = [&](QTimer &timer, std::vector<double> &to) {
        timer.start();
        spin(200);
        add(to, cpuPerSecond(1, [] { return true; }));
        timer.stop();
    };
    for (int i = 0; i < seconds; ++i) {
        player.setFileName(Folder + Music + ".wav");
        player.Open();
        player.Play();
        spin(200);
        add(alone, cpuPerSecond(1, [&] { return player.Mode() == MediaMode::Playing; }));
        player.Stop();
        player.Close();
        timed(still.timer(), empty);
        timed(movingBar.timer(), moving);

        form->Timer->start();
        spin(200);
        ticks = 0;
        add(idle, cpuPerSecond(1, [] { return !Unit1::Joue; }));
        idleTicks += ticks;
        form->FormClick(form.get());
        spin(200);
        ticks = 0;
        add(playing, cpuPerSecond(1, [] { return Unit1::Joue; }));
        playingTicks += ticks;
        form->FormClick(form.get());
        form->Timer->stop();
    }
    Audio::shutdownAudio();
    form.reset();

    const Figure a = meanOf(playing, seconds), b = meanOf(idle, seconds),
                 c = meanOf(alone, seconds), e = meanOf(empty, seconds),
                 m = meanOf(moving, seconds);
    std::printf("CPU per second, mean of %d one-second spans: window playing %.2f ms (%d spans, "
                "%d ticks: %s), window idle %.2f ms (%d spans, %d ticks: %s), player alone playing "
                "%.2f ms (%d spans: %s), an empty window woken every %d ms %.2f ms (%d spans: %s), "
                "the same moving a bar by 3 pixels a tick %.2f ms (%d spans: %s); one tick while "
                "playing costs about %.0f us more than playing alone, one idle tick %.0f us more "
                "than the empty window's; the player alone and the empty window with its moving "
                "bar together: %.2f ms\n",
                seconds, a.value, a.samples, playingTicks, listed(playing).c_str(), b.value,
                b.samples, idleTicks, listed(idle).c_str(), c.value, c.samples,
                listed(alone).c_str(), Unit1::TickInterval, e.value, e.samples,
                listed(empty).c_str(), m.value, m.samples, listed(moving).c_str(),
                (a.value - c.value) * 1000.0 / (playingTicks / double(seconds)),
                (b.value - e.value) * 1000.0 / (idleTicks / double(seconds)), c.value + m.value);
    tableRow("window: CPU per second while playing", a, "ms", "the player alone playing", c,
             Aim::RatioAtMost, 1.2);
    // What the tick adds to what any window moving such a bar costs, playing as the player does.
    const Figure floor{c.value + m.value, std::min(c.samples, m.samples), seconds};
    tableRow("window: CPU per second while playing, against its floor", a, "ms",
             "the player alone + an empty window moving a bar", floor, Aim::RatioAtMost, 1.2);
    tableRow("window: CPU per second while idle", b, "ms", "an empty window woken as often", e,
             Aim::ValueAtMost, 0.2);
}

// Click to sound: a click on the window's background until the music's first frame is heard,
// against Open + Play of the player alone. Each round begins on a silent sink and ends when the
// sound is heard, however long a busy machine makes either take.
void benchClick()
{
    Monitor monitor(Monitor::defaultSink());
    if (!monitor.waitForSound())
        std::printf("click: the monitor recorded nothing\n");
    auto form = openWindow();
    const QPoint at = backgroundPoint(*form);
    TMediaPlayer player;
    std::vector<double> window, alone;
    int missed = 0;
    for (int round = 0; round < Rounds; ++round) {
        monitor.waitForQuiet();
        double t0 = nowMs();
        QTest::mouseClick(form.get(), Qt::LeftButton, {}, at);
        const bool started = Unit1::Joue;
        const auto heard = monitor.waitForFirstSound(t0);
        QTest::mouseClick(form.get(), Qt::LeftButton, {}, at);
        missed += !started || Unit1::Joue;
        if (started && heard)
            window.push_back(*heard);

        monitor.waitForQuiet();
        t0 = nowMs();
        player.setFileName(Folder + Music + ".wav");
        player.Open();
        player.Play();
        if (const auto delay = monitor.waitForFirstSound(t0))
            alone.push_back(*delay);
        player.Stop();
        player.Close();
    }
    Audio::shutdownAudio();
    form.reset();
    const Figure a = medianOf(window, Rounds), b = medianOf(alone, Rounds);
    std::printf("click to the first frame at the monitor, median: window %.1f ms (%d of %d rounds "
                "heard: %s; %d clicks missed), player alone Open + Play %.1f ms (%d of %d: %s)\n",
                a.value, a.samples, Rounds, listed(window).c_str(), missed, b.value, b.samples,
                Rounds, listed(alone).c_str());
    tableRow("window: click to the first frame at the monitor", a, "ms",
             "the player alone: Open + Play", b, Aim::ExcessAtMost, 10.0);
}

// Click to sound through the media player protocol, against the click, in the same rounds.
void benchRemote()
{
    Monitor monitor(Monitor::defaultSink());
    if (!monitor.waitForSound())
        std::printf("remote: the monitor recorded nothing\n");
    auto form = openWindow();
    benchRemoteClick(*form, openParts, backgroundPoint(*form), monitor, Rounds);
    Audio::shutdownAudio();
    form.reset();
}

// A lesson plan: GO on its item against a click by hand, and opening one of 1,000 items.
void benchPlan()
{
    Monitor monitor(Monitor::defaultSink());
    if (!monitor.waitForSound())
        std::printf("plan: the monitor recorded nothing\n");
    auto form = openWindow();
    benchPlanGo(*form, *openParts.plan, backgroundPoint(*form), monitor, Rounds,
                Folder + Music + ".wav");
    benchPlanOpen(*openParts.plan, Folder + Music + ".wav");
    Audio::shutdownAudio();
    form.reset();
}

// The plan's editor: shown on a plan of 10,000 items, and its cost while an item plays.
void benchEditor(int seconds)
{
    auto form = openWindow();
    benchPlanEditorShow(*form, *openParts.plan, Folder + Music + ".wav");
    benchPlanEditorCpu(*form, *openParts.plan, Folder + Music + ".wav", seconds, cpuPerSecond);
    Audio::shutdownAudio();
    form.reset();
}

// GO from the phone's page, and the CPU of a phone connected, against the window alone.
void benchPhoneRemote(int seconds)
{
    {
        // No monitor yet: reading it would cost this process more than the window does.
        auto form = openWindow();
        benchPhoneCpu(*form, openParts, seconds, cpuPerSecond);
    }
    Monitor monitor(Monitor::defaultSink());
    if (!monitor.waitForSound())
        std::printf("phone: the monitor recorded nothing\n");
    auto form = openWindow();
    benchPhoneGo(*form, openParts, backgroundPoint(*form), monitor, Rounds);
    Audio::shutdownAudio();
    form.reset();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    nowMs(); // starts the clock
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        std::fprintf(stderr, "no audio server: run under scripts/pulse.sh's environment\n");
        return 1;
    }
    const int seconds = qEnvironmentVariableIntValue("VELMARO_BENCH_SECONDS") > 0
        ? qEnvironmentVariableIntValue("VELMARO_BENCH_SECONDS")
        : 10;
    TreeFixture tree({Folder + Music + ".wav"});
    // Long enough to play through every span; a steady tone that never starts with silence.
    writeWav(Folder + Music + ".wav", WavSpec{Rate * (seconds + 5), Rate, 2},
             [](int64_t f, int) { return 0.3 * std::sin(double(f) * 0.05) + 0.01; });

    QStringList what = app.arguments().mid(1);
    if (what.isEmpty())
        what = {"ticks", "click", "remote", "plan", "editor", "phone", "share"};
    for (const QString &w : what) {
        if (w == "ticks")
            benchTicks(seconds);
        else if (w == "click")
            benchClick();
        else if (w == "remote")
            benchRemote();
        else if (w == "plan")
            benchPlan();
        else if (w == "editor")
            benchEditor(seconds);
        else if (w == "phone")
            benchPhoneRemote(seconds);
        else if (w == "share")
            benchSharedFolder();
        std::fflush(stdout);
    }
    Audio::shutdownAudio();
    return finish();
}
