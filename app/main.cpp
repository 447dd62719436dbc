// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontwarmup.h"
#include "helpers.h"
#include "phoneremote.h"
#include "planrun.h"
#include "remotecontrol.h"
#include "unit1.h"

#include <audio/shutdown.h>
#include <toolkit/application.h>
#include <toolkit/error.h>
#include <toolkit/guard.h>

#include <QFile>

int main(int argc, char **argv)
{
    const std::jthread fonts = loadFontConfigurationEarly();
    Toolkit::TApplication application(argc, argv);
    // Ties the window to its desktop entry (on Wayland the entry gives it its icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Velmaro"));
    try {
        Form1 = new TForm1;
        attachHelpers(*Form1);
        Form1->showMaximisedOnScreen();
    } catch (const Toolkit::Error &e) {
        Toolkit::showError(e.message());
        return 0;
    } catch (const std::exception &e) {
        Toolkit::showError(QString::fromLocal8Bit(e.what()));
        return 0;
    }
    // Media keys, the desktop's sound menu, remotes and phones reach the window over the bus.
    std::unique_ptr<RemoteControl> remote = startRemoteControl(*Form1);
    // velmaro PLAN.m3u8: the plan opens with its first item on standby (what Qt left of the
    // command line once it took its own options).
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        Toolkit::runGuarded([&] {
            const QString failed = Form1->Programme->open(QFile::encodeName(arguments.at(1)));
            if (!failed.isEmpty())
                Toolkit::showError(failed);
        });
    }
    // The phone's page takes the same paths; it is off until the user turns it on.
    auto phone = std::make_unique<PhoneRemote>(*Form1, remote->state());
    application.exec();
    phone.reset();
    // Off the bus as soon as the window is closed.
    remote.reset();
    // Lets the audio device go while the event loop can still turn (see shutdownAudio).
    Audio::shutdownAudio();
    delete Form1;
    return 0;
}
