// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan_bench.h"

#include "audio/mediaplayer.h"
#include "audio/wavdecoder.h"
#include "plan/planfile.h"
#include "toolkit/progressbar.h"
#include <app/lessonplan/planeditor.h>
#include <app/lessonplan/planmenus.h>
#include <app/lessonplan/planrun.h>
#include <app/window/unit1.h>

#include "measure.h"
#include "monitor.h"
#include "tablerow.h"

#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <optional>

namespace {

// Must agree with the start-time=1.5 that writePlan gives its items: benchPlanGo starts by hand
// from this value and checks the plan's plays against it.
constexpr int StartMs = 1500;

// A plan of count items, each the music from StartMs, saved in Cours/.
QByteArray writePlan(const QByteArray &name, int count, const QByteArray &wav)
{
    QDir().mkpath(QStringLiteral("Cours"));
    QByteArray text = "#EXTM3U\n#PLAYLIST:Banc d'essai\n";
    // The items' paths start from the plan's own folder: for "Valses/Valse.wav", a plan in Cours/
    // needs "../Valses/Valse.wav".
    for (int i = 0; i < count; ++i)
        text += "#EXTINF:15,Exercice " + QByteArray::number(i + 1)
            + "\n#EXTVLCOPT:start-time=1.5\n../" + wav + '\n';
    const QByteArray path = "Cours/" + name;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        std::printf("plan: cannot write %s\n", path.constData());
    // The path is returned even after a failed write. The QFile closes on return, which flushes
    // its buffer before the caller opens the plan.
    return path;
}

} // namespace

// The same click on the background serves both halves: with no plan open it plays the chosen
// variant, and once the plan is open it is GO on the standby item. The two loops therefore cannot
// be interleaved or swapped.
void benchPlanGo(TForm1 &form, PlanRun &plan, QPoint background, Monitor &monitor, int rounds,
                 const QByteArray &wav)
{
    // By hand first, before any plan is open: the variant chosen, the start point pressed on
    // the bar at the pixel of 1.5 s.
    std::vector<double> byHand, byPlan;
    for (int round = 0; round < rounds; ++round) {
        // Set again in each round, before the wait for silence, so that neither the seek nor the
        // wait falls within the measured time.
        form.seekTo(StartMs);
        monitor.waitForQuiet();
        const double t0 = nowMs();
        QTest::mouseClick(&form, Qt::LeftButton, {}, background);
        // QTest::mouseClick delivers its events before returning, so the state can be read at
        // once. It is read before the wait for sound, during which it could change.
        const bool started = Unit1::Joue;
        if (const auto heard = monitor.waitForFirstSound(t0); started && heard)
            byHand.push_back(*heard);
        QTest::mouseClick(&form, Qt::LeftButton, {}, background);
    }

    // One item more than the rounds: with 10 rounds the last plays item 9 and then expects item 10
    // on standby, which takes 11 items.
    const QString failed = plan.open(writePlan("go.m3u8", rounds + 1, wav));
    if (!failed.isEmpty())
        std::printf("plan: %s\n", qPrintable(failed));
    int missed = 0;
    // When the plan could not be opened no round runs, and the figure is printed with no samples.
    for (int round = 0; failed.isEmpty() && round < rounds; ++round) {
        monitor.waitForQuiet();
        const double t0 = nowMs();
        QTest::mouseClick(&form, Qt::LeftButton, {}, background);
        // A start counts only if the item playing is this round's and the player already stands at
        // 1500 ms or later. A click that played another item, or began at the top of the music,
        // gives no sample.
        const bool started = Unit1::Joue && plan.runner().playing() == round
            && form.MediaPlayer->Position() >= StartMs;
        if (const auto heard = monitor.waitForFirstSound(t0); started && heard)
            byPlan.push_back(*heard);
        QTest::mouseClick(&form, Qt::LeftButton, {}, background);
        // The next item comes on standby once the window's handler is done.
        missed += !started || !spinUntil(2000, [&] {
            // After item 3, item 4 must be on standby and shown within 2 s. A round that fails
            // this counts as missed, even though its delay may already be among the samples.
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

// Each run times the parsing of the file by itself, then the opening of the same file in the
// window, so both medians come from the same runs.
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
        // The count is checked as well as the error, so a document cut short cannot pass for a
        // fast reading.
        if (read.error.isEmpty() && read.document.items.size() == 1000)
            reading.push_back(readMs);
        t0 = nowMs();
        const QString failed = plan.open(path);
        const double openMs = nowMs() - t0;
        // Checked after the clock has been read, so the checks cost the figure nothing. The
        // standby item must already be shown when open() returns, as no event loop is run in
        // between.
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

namespace {

// Made, shown and painted once: what the teacher waits for after Ctrl+P the first time; none
// when it never showed.
std::optional<double> showEditorMs(TForm1 &form, PlanRun &plan)
{
    // Deleted before the clock starts, so that the time includes making the editor and not merely
    // showing one left from an earlier run.
    delete planEditorOf(form, plan);
    const double t0 = nowMs();
    PlanEditor *editor = showPlanEditor(form, plan);
    const bool exposed = QTest::qWaitForWindowExposed(editor);
    // repaint() paints before it returns, whereas update() would only queue the work and leave it
    // out of the time.
    editor->repaint();
    const double ms = nowMs() - t0;
    editor->hide();
    if (!exposed)
        return std::nullopt;
    return ms;
}

} // namespace

void benchPlanEditorShow(TForm1 &form, PlanRun &plan, const QByteArray &wav)
{
    constexpr int Runs = 9;
    const QByteArray big = writePlan("dixmille.m3u8", 10000, wav);
    const QByteArray small = writePlan("un.m3u8", 1, wav);
    std::vector<double> large, one;
    int failures = 0;
    for (int run = 0; run < Runs; ++run) {
        // In turn, so that a drift of the machine weighs on both alike.
        if (plan.open(small).isEmpty())
            if (const auto ms = showEditorMs(form, plan))
                one.push_back(*ms);
        // The plan is opened before showEditorMs starts its clock, so this first measure holds the
        // editor's cost without the plan's reading.
        const bool open = plan.open(big).isEmpty() && plan.document().items.size() == 10000;
        const auto ms = open ? showEditorMs(form, plan) : std::nullopt;
        // Counts both a plan that did not open whole and an editor that was never exposed.
        failures += !ms;
        if (ms)
            large.push_back(*ms);
    }
    // "Ouvrir…" in the editor shown: the plan opened and its rows painted, against the same
    // plan opened with the editor closed, in turn.
    std::vector<double> shown, closed;
    PlanEditor *editor = showPlanEditor(form, plan);
    // An editor that is never exposed skips the whole loop, leaving both lists empty rather than
    // timing rows that were not painted.
    const bool exposed = QTest::qWaitForWindowExposed(editor);
    for (int run = 0; exposed && run < Runs; ++run) {
        // Hidden, not deleted: here "closed" means an editor that still exists but is not visible.
        editor->hide();
        // Back to the plan of one item before each timed opening, so that both measures replace 1
        // item by 10,000 and neither reopens the plan already there.
        plan.open(small);
        double t0 = nowMs();
        if (plan.open(big).isEmpty() && plan.document().items.size() == 10000)
            closed.push_back(nowMs() - t0);
        showPlanEditor(form, plan);
        plan.open(small);
        // Lets the painting still pending from the show and from the small plan finish before the
        // clock starts.
        spin(50);
        t0 = nowMs();
        const bool open = plan.open(big).isEmpty() && plan.document().items.size() == 10000;
        // Within the measured time on purpose: the view would otherwise paint its new rows later,
        // from the event loop, and the figure would miss them.
        editor->repaint();
        if (open && editor->isVisible())
            shown.push_back(nowMs() - t0);
    }
    delete planEditorOf(form, plan);
    const Figure c = medianOf(shown, Runs), d = medianOf(closed, Runs);
    std::printf("a plan of 10,000 items opened, median of %d: the editor shown (its rows painted) "
                "%.2f ms (%d taken: %s), the editor closed %.2f ms (%s)\n",
                Runs, c.value, c.samples, listed(shown).c_str(), d.value, listed(closed).c_str());
    tableRow("editor: opening a plan of 10,000 items while the editor is shown", c, "ms",
             "the same opened with the editor closed", d, Aim::ValueAtMost, 100.0);

    const Figure a = medianOf(large, Runs), b = medianOf(one, Runs);
    std::printf("the plan's editor made, shown and painted, median of %d: a plan of 10,000 items "
                "%.2f ms (%d taken, %d failed: %s), a plan of one item %.2f ms (%s)\n",
                Runs, a.value, a.samples, failures, listed(large).c_str(), b.value,
                listed(one).c_str());
    tableRow("editor: showing a plan of 10,000 items", a, "ms", "the editor on a plan of one item",
             b, Aim::ValueAtMost, 100.0);
}

void benchPlanEditorCpu(TForm1 &form, PlanRun &plan, const QByteArray &wav, int seconds,
                        const PlanCpuSampler &cpuPerSecond)
{
    const QByteArray big = writePlan("dixmille.m3u8", 10000, wav);
    if (const QString failed = plan.open(big); !failed.isEmpty())
        std::printf("plan: %s\n", qPrintable(failed));
    // Fetched once and used through all the spans, so the editor must not be deleted while the
    // loop runs.
    PlanEditor *editor = planEditorOf(form, plan);
    // A second with the editor closed and a second with it open in turn, each pair in a play of
    // its own, so that a drift of the machine weighs on both alike.
    std::vector<double> closed, open;
    // Read when a sample's second is over: if the music has stopped or no longer comes from the
    // plan, that second is dropped. A plan that failed to open thus yields no samples.
    const auto playing = [&plan] { return Unit1::Joue && plan.planPlaying(); };
    // span is both the item listened to and the row scrolled to: the third turn, span 2, uses item
    // 2 and row 2. The 10,000 items must therefore outnumber the seconds.
    for (int span = 0; span < seconds; ++span) {
        editor->hide();
        plan.listen(span);
        spin(200);
        for (double sample : cpuPerSecond(1, playing))
            closed.push_back(sample);
        showPlanEditor(form, plan);
        const bool exposed = QTest::qWaitForWindowExposed(editor);
        // Brings the row of the same index into view, so that whatever the editor repaints there
        // during the play is part of the measured cost.
        editor->table->scrollTo(editor->table->model()->index(span, 0));
        spin(200);
        for (double sample :
             cpuPerSecond(1, [&] { return exposed && playing() && editor->isVisible(); }))
            open.push_back(sample);
        // The play is shared by the two samples above and ends here, so the next span starts a
        // fresh one with the editor hidden.
        if (Unit1::Joue)
            form.stop();
        spin(100);
    }
    editor->hide();
    const Figure a = meanOf(open, seconds), b = meanOf(closed, seconds);
    std::printf("CPU per second while a plan's item plays (10,000 items), mean of %d one-second "
                "spans taken in turn: the editor open %.2f ms (%d spans: %s), closed %.2f ms (%d "
                "spans: %s)\n",
                seconds, a.value, a.samples, listed(open).c_str(), b.value, b.samples,
                listed(closed).c_str());
    tableRow("editor: CPU per second while a plan's item plays, the editor open", a, "ms",
             "the editor closed", b, Aim::RatioAtMost, 1.1);
}
