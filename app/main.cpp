// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "fontwarmup.h"
#include "latecalls.h"
#include "startfolder.h"
#include <app/assembly.h>
#include <app/lessonplan/planrun.h>
#include <app/window/unit1.h>

#include <audio/shutdown.h>
#include <toolkit/application.h>
#include <toolkit/error.h>
#include <toolkit/guard.h>

#include <optional>
#include <tuple>

#include <unistd.h>

namespace {

QByteArray workingFolder()
{
    char *cwd = ::getcwd(nullptr, 0);
    const QByteArray out = cwd ? QByteArray(cwd) : QByteArray();
    std::free(cwd);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    // --help, --version and a wrong option are answered before any display is opened.
    const CommandLine line = readCommandLine(argc, argv);
    if (line.exitCode)
        return *line.exitCode;
    // velmaro PLAN.m3u8 from outside the music folder: the window lists the folder its items
    // are in, as the launcher starts it in the music folder.
    QByteArray plan = line.plan;
    if (!plan.isEmpty()) {
        const QByteArray here = workingFolder();
        if (!here.isEmpty()) {
            plan = absoluteFromHere(plan, here);
            const QByteArray folder = startFolderForPlan(plan, here);
            // A folder that cannot be entered leaves the window where it was started.
            if (folder != here)
                std::ignore = ::chdir(folder.constData());
        }
    }
    const std::jthread fonts = loadFontConfigurationEarly();
    Toolkit::TApplication application(argc, argv);
    // Ties the window to its desktop entry (on Wayland the entry gives it its icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Velmaro"));
    WindowParts parts;
    try {
        Form1 = new TForm1;
        parts = assembleWindow(*Form1);
        Form1->showMaximisedOnScreen();
    } catch (const Toolkit::Error &e) {
        Toolkit::showError(e.message());
        return 0;
    } catch (const std::exception &e) {
        Toolkit::showError(QString::fromLocal8Bit(e.what()));
        return 0;
    }
    // velmaro PLAN.m3u8: the plan opens with its first item on standby.
    if (!plan.isEmpty()) {
        Toolkit::runGuarded([&] {
            const QString failed = parts.plan->open(plan);
            if (!failed.isEmpty())
                Toolkit::showError(failed);
        });
    }
    // Media keys, the desktop's sound menu, remotes and phones reach the window, through the
    // same paths; their names on the bus and the phone's server come after the first frame,
    // which shows nothing of them, and so do the modules of the beats' search and the count-in.
    std::optional<Remotes> remotes;
    Toolkit::TApplication::afterFirstPaint(*Form1, 1000, [&] {
        remotes.emplace(assembleRemotes(*Form1, parts));
        loadLateModules();
    });
    application.exec();
    // Off the bus as soon as the window is closed.
    remotes.reset();
    // Lets the audio device go while the event loop can still turn (see shutdownAudio).
    Audio::shutdownAudio();
    delete Form1;
    return 0;
}
