// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the real program on a private X display with a window manager, each against a
// reference started and measured the same way in the same run: start-up to the first painted
// maximised window against an empty Qt Widgets window, and CPU and memory while playing against
// qmmp, a Qt audio player from Debian, playing the same file. Run it with the environment of
// scripts/pulse.sh (a private audio server) and under dbus-run-session (a private session bus).
//
//   bench_desktop [startup|playing]...   (default: both)
//   VELMARO_BENCH_SECONDS sets the span of playing that is measured (default 10 s)
//   VELMARO_BENCH_OTHER=PROGRAM[:PROGRAM...] starts other builds of the program in each start-up
//   round too (earlier ones, say), printed beside the two in the same rounds
#include "children.h"
#include "desktop.h"

#include <app/window/layout.h>

#include "measure.h"
#include "monitor.h"
#include "tablerow.h"
#include "wavfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

constexpr int ScreenWidth = 1280, ScreenHeight = 800;
constexpr int Rounds = 9; // start-ups, each of ours beside one of the empty window
const QByteArray Folder = "Valses";
const QByteArray Music = "Valse";

struct Run
{
    Desktop &desktop;
    QByteArray logs;
    QByteArray music; // the folder the program starts in
    QByteArray file; // the music's file, absolute

    QByteArrayList environment() const
    {
        return {"DISPLAY=" + desktop.displayName(), "QT_QPA_PLATFORM=xcb"};
    }
};

// Runs a short command to its end, at most timeoutMs.
bool runTool(const Run &run, const QByteArrayList &argv, int timeoutMs = 10000)
{
    const pid_t pid = spawn({argv, run.environment(), {}, run.logs + "/tools.log"});
    const double deadline = nowMs() + timeoutMs;
    while (running(pid)) {
        if (nowMs() > deadline) {
            end(pid);
            return false;
        }
        spin(5);
    }
    return true;
}

void clickAt(const Run &run, QPoint p)
{
    runTool(run,
            {"xdotool", "mousemove", "--sync", QByteArray::number(p.x()), QByteArray::number(p.y()),
             "click", "1"});
}

// From exec to the first painted maximised window, as the screen shows it.
struct Start
{
    double ms = -1;
    bool maximised = false;
};

Start timeStart(const Run &run, const QByteArrayList &argv, const QByteArray &directory,
                const QByteArray &log)
{
    Start s;
    QByteArray why;
    if (!run.desktop.waitUntilBlank(5000)) {
        std::printf("start-up: the screen did not clear before %s\n", argv[0].constData());
        return s;
    }
    const double t0 = nowMs();
    const pid_t pid = spawn({argv, run.environment(), directory, run.logs + '/' + log});
    Desktop::Window window = 0;
    const double painted = run.desktop.waitUntilPainted(pid, 20000, &window, &why);
    if (painted < 0)
        std::printf("start-up of %s: %s\n", argv[0].constData(), why.constData());
    else
        s = {painted - t0, run.desktop.isMaximised(window)};
    end(pid);
    return s;
}

void benchStartup(const Run &run)
{
    std::vector<double> ours, theirs;
    int unmaximised = 0;
    const QByteArrayList others = qgetenv("VELMARO_BENCH_OTHER").split(':');
    std::vector<std::vector<double>> other(size_t(others.size()));
    for (int round = 0; round < Rounds; ++round) {
        const Start a = timeStart(run, {VELMARO_BINARY}, run.music, "velmaro-start.log");
        const Start b = timeStart(run, {MINIMAL_WINDOW_BINARY}, {}, "minimal-start.log");
        unmaximised += (a.ms >= 0 && !a.maximised) + (b.ms >= 0 && !b.maximised);
        if (a.ms >= 0 && a.maximised)
            ours.push_back(a.ms);
        if (b.ms >= 0 && b.maximised)
            theirs.push_back(b.ms);
        for (qsizetype i = 0; i < others.size(); ++i) {
            if (others[i].isEmpty())
                continue;
            const Start c = timeStart(run, {others[i]}, run.music, "other-start.log");
            if (c.ms >= 0 && c.maximised)
                other[size_t(i)].push_back(c.ms);
        }
    }
    const Figure a = medianOf(ours, Rounds), b = medianOf(theirs, Rounds);
    for (qsizetype i = 0; i < others.size(); ++i) {
        if (others[i].isEmpty())
            continue;
        const Figure c = medianOf(other[size_t(i)], Rounds);
        std::printf("start-up of %s in the same rounds, median: %.1f ms (%d of %d: %s), %.2f "
                    "times the empty window's\n",
                    others[i].constData(), c.value, c.samples, Rounds,
                    listed(other[size_t(i)]).c_str(), c.value / b.value);
    }
    std::printf("start-up to the first painted maximised window, median: velmaro %.0f ms (%d of "
                "%d: %s), an empty Qt Widgets window %.0f ms (%d of %d: %s); %d windows not "
                "maximised\n",
                a.value, a.samples, Rounds, listed(ours).c_str(), b.value, b.samples, Rounds,
                listed(theirs).c_str(), unmaximised);
    tableRow("desktop: start-up to the first painted maximised window", a, "ms",
             "an empty Qt Widgets window", b, Aim::RatioAtMost, 1.2);
}

struct Usage
{
    std::vector<double> cpuPerSecond; // ms of CPU in each second of wall time
    double rssMb = -1; // the highest resident size seen
};

// Waits for the sound of a play begun at `since`, then measures the process for seconds, one
// sample of CPU a second; a second in which the sound stopped is no sample.
Usage measurePlaying(Monitor &monitor, pid_t pid, double since, int seconds, const char *who)
{
    Usage u;
    const double deadline = nowMs() + 20000;
    while (monitor.firstSound(monitor.frameAtTime(since)) < 0) {
        if (nowMs() > deadline || !running(pid)) {
            std::printf("playing: no sound from %s\n", who);
            return u;
        }
        monitor.pump(20);
    }
    spin(1000, [&] { monitor.pump(); });
    long rss = 0;
    for (int i = 0; i < seconds; ++i) {
        const double c0 = processCpuMs(pid), t0 = nowMs();
        double nextSample = t0;
        while (nowMs() < t0 + 1000.0) {
            if (nowMs() >= nextSample) {
                rss = std::max(rss, processRssKb(pid));
                nextSample += 200;
            }
            monitor.pump(20);
        }
        const double c1 = processCpuMs(pid), t1 = nowMs();
        // It must still be playing at the end of the second.
        if (c0 < 0 || c1 < 0 || monitor.firstSound(monitor.frameAtTime(t1 - 200)) < 0) {
            std::printf("playing: %s fell silent during second %d of the measurement\n", who, i);
            continue;
        }
        u.cpuPerSecond.push_back((c1 - c0) / ((t1 - t0) / 1000.0));
    }
    if (!u.cpuPerSecond.empty())
        u.rssMb = double(rss) / 1024.0;
    return u;
}

Usage playVelmaro(const Run &run, Monitor &monitor, int seconds)
{
    const pid_t pid =
        spawn({{VELMARO_BINARY}, run.environment(), run.music, run.logs + "/velmaro-play.log"});
    Desktop::Window window = 0;
    QByteArray why;
    if (run.desktop.waitUntilPainted(pid, 20000, &window, &why) < 0) {
        std::printf("playing: velmaro: %s\n", why.constData());
        end(pid);
        return {};
    }
    // Where the window puts its controls, as a person sees them: the folder tree's first row,
    // the music list's first row, then the background between the two lists.
    const QRect client = run.desktop.clientRect(window);
    const QMargins frame = run.desktop.frameExtents(window);
    const auto places = Unit1::layoutFor(client.width() + frame.left() + frame.right(),
                                         client.height() + frame.top() + frame.bottom());
    const QRect tree = places.Repertoires;
    const QRect list = places.Fichiers;
    const QPoint origin = client.topLeft();
    clickAt(run, origin + QPoint(tree.x() + 40, tree.y() + 10));
    spin(300, [&] { monitor.pump(); });
    clickAt(run, origin + QPoint(list.x() + 20, list.y() + 10));
    spin(300, [&] { monitor.pump(); });
    const double clicked = nowMs();
    clickAt(run, origin + QPoint(tree.right() + 5, tree.y() + 60));
    const Usage u = measurePlaying(monitor, pid, clicked, seconds, "velmaro");
    end(pid);
    return u;
}

Usage playQmmp(const Run &run, Monitor &monitor, int seconds)
{
    const double started = nowMs();
    const pid_t pid =
        spawn({{"qmmp", run.file}, run.environment(), run.music, run.logs + "/qmmp.log"});
    const Usage u = measurePlaying(monitor, pid, started, seconds, "qmmp");
    end(pid);
    return u;
}

void benchPlaying(const Run &run, int seconds)
{
    // Whatever fails, the rows are printed: a figure that could not be taken says so.
    const bool qmmp = !QStandardPaths::findExecutable(QStringLiteral("qmmp")).isEmpty();
    if (!qmmp)
        std::printf("playing: no qmmp (scripts/install-deps.sh --bench installs it)\n");
    Monitor monitor(Monitor::defaultSink());
    if (!monitor.waitForSound())
        std::printf("playing: the monitor recorded nothing\n");
    const Usage ours = playVelmaro(run, monitor, seconds);
    spin(500, [&] { monitor.pump(); });
    const Usage theirs = qmmp ? playQmmp(run, monitor, seconds) : Usage{};
    const Figure a = meanOf(ours.cpuPerSecond, seconds), b = meanOf(theirs.cpuPerSecond, seconds);
    std::printf("while playing the same file on the desktop, mean of %d one-second spans: "
                "velmaro %.2f ms CPU per s (%d spans: %s), %.1f MB resident; qmmp %.2f ms CPU per "
                "s (%d spans: %s), %.1f MB resident\n",
                seconds, a.value, a.samples, listed(ours.cpuPerSecond).c_str(), ours.rssMb, b.value,
                b.samples, listed(theirs.cpuPerSecond).c_str(), theirs.rssMb);
    tableRow("desktop: CPU per second while playing", a, "ms", "qmmp, same file", b,
             Aim::RatioAtMost, 1.0);
    tableRow("desktop: resident memory while playing", single(ours.rssMb, ours.rssMb >= 0), "MB",
             "qmmp, same file", single(theirs.rssMb, theirs.rssMb >= 0), Aim::RatioAtMost, 1.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    nowMs(); // starts the clock
    boundRun(280);
    const int seconds = qEnvironmentVariableIntValue("VELMARO_BENCH_SECONDS") > 0
        ? qEnvironmentVariableIntValue("VELMARO_BENCH_SECONDS")
        : 10;
    QStringList what = app.arguments().mid(1);
    if (what.isEmpty())
        what = {"startup", "playing"};

    QTemporaryDir work;
    const QByteArray root = QFile::encodeName(work.path());
    const QByteArray logs = root + "/logs", music = root + "/music";
    QDir().mkpath(QFile::decodeName(logs));
    QDir().mkpath(QFile::decodeName(music + '/' + Folder));
    // A CD's format, long enough for every span.
    const QByteArray file = music + '/' + Folder + '/' + Music + ".wav";
    writeWav(file, WavSpec{44100 * (seconds + 30), 44100, 2},
             [](int64_t f, int) { return 0.3 * std::sin(double(f) * 0.05) + 0.01; });

    Desktop desktop;
    QByteArray why;
    if (!desktop.start(logs, ScreenWidth, ScreenHeight, &why)) {
        std::printf("bench_desktop: %s\n", why.constData());
        return 1;
    }
    const Run run{desktop, logs, music, file};
    for (const QString &w : what) {
        if (w == "startup")
            benchStartup(run);
        else if (w == "playing")
            benchPlaying(run, seconds);
        std::fflush(stdout);
    }
    if (qEnvironmentVariableIsSet("VELMARO_BENCH_KEEP"))
        work.setAutoRemove(false), std::printf("files kept in %s\n", root.constData());
    return finish();
}
