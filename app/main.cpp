// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontwarmup.h"
#include <app/assembly.h>
#include <app/lessonplan/planrun.h>
#include <app/window/unit1.h>

#include <audio/shutdown.h>
#include <toolkit/application.h>
#include <toolkit/error.h>
#include <toolkit/guard.h>

#include <QFile>

#include <optional>

int main(int argc, char **argv)
{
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
    // velmaro PLAN.m3u8: the plan opens with its first item on standby (what Qt left of the
    // command line once it took its own options).
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        Toolkit::runGuarded([&] {
            const QString failed = parts.plan->open(QFile::encodeName(arguments.at(1)));
            if (!failed.isEmpty())
                Toolkit::showError(failed);
        });
    }
    // Media keys, the desktop's sound menu, remotes and phones reach the window, through the
    // same paths; their names on the bus and the phone's server come after the first frame,
    // which shows nothing of them.
    std::optional<Remotes> remotes;
    Toolkit::TApplication::afterFirstPaint(
        *Form1, 1000, [&] { remotes.emplace(assembleRemotes(*Form1, parts)); });
    application.exec();
    // Off the bus as soon as the window is closed.
    remotes.reset();
    // Lets the audio device go while the event loop can still turn (see shutdownAudio).
    Audio::shutdownAudio();
    delete Form1;
    return 0;
}
