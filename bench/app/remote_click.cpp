// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote_click.h"

#include "app/remotecontrol.h"
#include "app/unit1.h"
#include "mpris/service.h"

#include "measure.h"
#include "monitor.h"
#include "privatebus.h"
#include "tablerow.h"

#include <QDBusMessage>
#include <QTest>

#include <cstdio>

void benchRemoteClick(TForm1 &form, QPoint background, Monitor &monitor, int rounds)
{
    PrivateBus bus;
    RemoteControl remote(form);
    QString why;
    const bool published = bus.isRunning()
        && bus.connect(QStringLiteral("bench-window")).isConnected()
        && remote.publish(QStringLiteral("bench-window"), &why);
    if (!published)
        std::printf("remote: the player is not on a bus: %s\n", qPrintable(why));
    const QDBusConnection client = bus.connect(QStringLiteral("bench-client"));
    const QDBusMessage playPause = QDBusMessage::createMethodCall(
        remote.busName(), Mpris::Service::ObjectPath,
        QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("PlayPause"));

    std::vector<double> byBus, byClick;
    int missed = 0;
    for (int round = 0; published && round < rounds; ++round) {
        monitor.waitForQuiet();
        double t0 = nowMs();
        QTest::mouseClick(&form, Qt::LeftButton, {}, background);
        const bool clicked = Unit1::Joue;
        if (const auto heard = monitor.waitForFirstSound(t0); clicked && heard)
            byClick.push_back(*heard);
        QTest::mouseClick(&form, Qt::LeftButton, {}, background);

        monitor.waitForQuiet();
        t0 = nowMs();
        // Sent, not waited for: the sound is what the caller is after.
        client.send(playPause);
        const auto heard = monitor.waitForFirstSound(t0);
        const bool started = Unit1::Joue;
        if (started && heard)
            byBus.push_back(*heard);
        client.send(playPause);
        missed += !started || !spinUntil(2000, [] { return !Unit1::Joue; });
    }
    const Figure a = medianOf(byBus, rounds), b = medianOf(byClick, rounds);
    std::printf("to the first frame at the monitor, median: PlayPause over the bus %.1f ms (%d of "
                "%d rounds heard: %s; %d missed), click on the window %.1f ms (%d of %d: %s)\n",
                a.value, a.samples, rounds, listed(byBus).c_str(), missed, b.value, b.samples,
                rounds, listed(byClick).c_str());
    tableRow("window: PlayPause over the bus to the first frame at the monitor", a, "ms",
             "a click on the window's background", b, Aim::ExcessAtMost, 10.0);
}
