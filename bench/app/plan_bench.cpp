// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan_bench.h"

#include "audio/mediaplayer.h"
#include "audio/wavdecoder.h"
#include "plan/planfile.h"
#include "toolkit/progressbar.h"
#include <app/lessonplan/planrun.h>
#include <app/window/unit1.h>

#include "measure.h"
#include "monitor.h"
#include "tablerow.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdio>

namespace {

constexpr int StartMs = 1500;

// A plan of count items, each the music from StartMs, saved in Cours/.
QByteArray writePlan(const QByteArray &name, int count, const QByteArray &wav)
{
    QDir().mkpath(QStringLiteral("Cours"));
    QByteArray text = "#EXTM3U\n#PLAYLIST:Banc d'essai\n";
    for (int i = 0; i < count; ++i)
        text += "#EXTINF:15,Exercice " + QByteArray::number(i + 1)
            + "\n#EXTVLCOPT:start-time=1.5\n../" + wav + '\n';
    const QByteArray path = "Cours/" + name;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        std::printf("plan: cannot write %s\n", path.constData());
    return path;
}

} // namespace

void benchPlanGo(TForm1 &form, PlanRun &plan, QPoint background, Monitor &monitor, int rounds,
                 const QByteArray &wav)
{
    // By hand first, before any plan is open: the variant chosen, the start point pressed on
    // the bar at the pixel of 1.5 s.
    std::vector<double> byHand, byPlan;
    for (int round = 0; round < rounds; ++round) {
        form.seekTo(StartMs);
        monitor.waitForQuiet();
        const double t0 = nowMs();
        QTest::mouseClick(&form, Qt::LeftButton, {}, background);
        const bool started = Unit1::Joue;
        if (const auto heard = monitor.waitForFirstSound(t0); started && heard)
            byHand.push_back(*heard);
        QTest::mouseClick(&form, Qt::LeftButton, {}, background);
    }

    const QString failed = plan.open(writePlan("go.m3u8", rounds + 1, wav));
    if (!failed.isEmpty())
        std::printf("plan: %s\n", qPrintable(failed));
    int missed = 0;
    for (int round = 0; failed.isEmpty() && round < rounds; ++round) {
        monitor.waitForQuiet();
        const double t0 = nowMs();
        QTest::mouseClick(&form, Qt::LeftButton, {}, background);
        const bool started = Unit1::Joue && plan.runner().playing() == round
            && form.MediaPlayer->Position() >= StartMs;
        if (const auto heard = monitor.waitForFirstSound(t0); started && heard)
            byPlan.push_back(*heard);
        QTest::mouseClick(&form, Qt::LeftButton, {}, background);
        // The next item comes on standby once the window's handler is done.
        missed += !started || !spinUntil(2000, [&] {
            return plan.runner().standby() == round + 1 && plan.standbyShown();
        });
    }
    const Figure a = medianOf(byPlan, rounds), b = medianOf(byHand, rounds);
    std::printf("to the first frame at the monitor, median: GO on a plan's item %.1f ms (%d of %d "
                "rounds heard: %s; %d missed), a click on the variant chosen by hand %.1f ms (%d "
                "of %d: %s)\n",
                a.value, a.samples, rounds, listed(byPlan).c_str(), missed, b.value, b.samples,
                rounds, listed(byHand).c_str());
    tableRow("window: GO on a plan's item to the first frame at the monitor", a, "ms",
             "a click on the variant chosen by hand", b, Aim::ExcessAtMost, 10.0);
}

void benchPlanOpen(PlanRun &plan, const QByteArray &wav)
{
    constexpr int Runs = 9;
    const QByteArray path = writePlan("mille.m3u8", 1000, wav);
    std::vector<double> opening, reading;
    int failures = 0;
    for (int run = 0; run < Runs; ++run) {
        double t0 = nowMs();
        const Plan::ReadResult read = Plan::readFile(path);
        const double readMs = nowMs() - t0;
        if (read.error.isEmpty() && read.document.items.size() == 1000)
            reading.push_back(readMs);
        t0 = nowMs();
        const QString failed = plan.open(path);
        const double openMs = nowMs() - t0;
        const bool open =
            failed.isEmpty() && plan.document().items.size() == 1000 && plan.standbyShown();
        failures += !open;
        if (open)
            opening.push_back(openMs);
    }
    const Figure a = medianOf(opening, Runs), b = medianOf(reading, Runs);
    std::printf("a plan of 1,000 items, median of %d: opened in the window %.2f ms (%d taken, %d "
                "failed: %s), its file read and parsed alone %.2f ms (%s)\n",
                Runs, a.value, a.samples, failures, listed(opening).c_str(), b.value,
                listed(reading).c_str());
    tableRow("window: opening a plan of 1,000 items", a, "ms", "reading and parsing its file alone",
             b, Aim::RatioAtMost, 5.0);
}
