// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote_click.h"

#include "mpris/service.h"
#include <app/assembly.h>
#include <app/remotes/mprisbridge.h>
#include <app/window/unit1.h>

#include "measure.h"
#include "monitor.h"
#include "privatebus.h"
#include "tablerow.h"

#include <QDBusMessage>
#include <QTest>

#include <cstdio>

// Times how soon the music is heard when it is asked for over D-Bus, beside a click on the
// window's background. benchRemoteClick() publishes the player on a private bus, opens a second
// connection as the client and hands its two sends to benchAgainstClick(), which runs the rounds
// and knows nothing of the bus. Both kinds of start share the form, the monitor and the
// Unit1::Joue flag, and each is stopped again before the next wait for quiet.
void benchRemoteClick(TForm1 &form, const WindowParts &parts, QPoint background, Monitor &monitor,
                      int rounds)
{
    PrivateBus bus;
    MprisBridge remote(form, parts.plan);
    QString why;
    // Each step needs the one before it, so publish() is reached only with a running bus and a
    // live connection. If it fails, 0 rounds are passed on and the row is printed from empty
    // lists.
    const bool published = bus.isRunning()
        && bus.connect(QStringLiteral("bench-window")).isConnected()
        && remote.publish(QStringLiteral("bench-window"), &why);
    if (!published)
        std::printf("remote: the player is not on a bus: %s\n", qPrintable(why));
    const QDBusConnection client = bus.connect(QStringLiteral("bench-client"));
    // One message serves as start and stop: PlayPause toggles, so the second send ends what the
    // first began.
    const QDBusMessage playPause = QDBusMessage::createMethodCall(
        remote.busName(), Mpris::Service::ObjectPath,
        QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("PlayPause"));

    // Sent, not waited for: the sound is what the caller is after.
    benchAgainstClick(
        form, background, monitor, published ? rounds : 0, "PlayPause over the bus",
        "window: PlayPause over the bus to the first frame at the monitor",
        [&] { client.send(playPause); }, [&] { client.send(playPause); });
}

void benchAgainstClick(TForm1 &form, QPoint background, Monitor &monitor, int rounds,
                       const char *what, const char *row, const std::function<void()> &start,
                       const std::function<void()> &stop)
{
    std::vector<double> byRequest, byClick;
    int missed = 0;
    for (int round = 0; round < rounds; ++round) {
        monitor.waitForQuiet();
        double t0 = nowMs();
        QTest::mouseClick(&form, Qt::LeftButton, {}, background);
        // Read at once, because a simulated click is handled before mouseClick() returns. A
        // request over the bus is handled later, so `started` is read after the wait for sound.
        const bool clicked = Unit1::Joue;
        if (const auto heard = monitor.waitForFirstSound(t0); clicked && heard)
            byClick.push_back(*heard);
        QTest::mouseClick(&form, Qt::LeftButton, {}, background);

        monitor.waitForQuiet();
        t0 = nowMs();
        start();
        const auto heard = monitor.waitForFirstSound(t0);
        const bool started = Unit1::Joue;
        if (started && heard)
            byRequest.push_back(*heard);
        stop();
        // A failed start counts as missed without the 2000 ms wait for the stop. A start that
        // played unheard is no miss: it only leaves byRequest one sample short.
        missed += !started || !spinUntil(2000, [] { return !Unit1::Joue; });
    }
    const Figure a = medianOf(byRequest, rounds), b = medianOf(byClick, rounds);
    std::printf("to the first frame at the monitor, median: %s %.1f ms (%d of %d rounds heard: "
                "%s; %d missed), click on the window %.1f ms (%d of %d: %s)\n",
                what, a.value, a.samples, rounds, listed(byRequest).c_str(), missed, b.value,
                b.samples, rounds, listed(byClick).c_str());
    tableRow(row, a, "ms", "a click on the window's background", b, Aim::ExcessAtMost, 10.0);
}
