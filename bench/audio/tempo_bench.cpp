// SPDX-License-Identifier: GPL-3.0-or-later
#include "tempo_bench.h"

#include "audio/mediaplayer.h"
#include "audio/sinkoutput.h"

#include "fixture.h"
#include "measure.h"
#include "monitor.h"
#include "soundcheck.h"
#include "tablerow.h"
#include "wavfile.h"

#include <QCoreApplication>

#include <rubberband/RubberBandStretcher.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using Audio::MediaMode;
using Audio::TMediaPlayer;

namespace {

// Measures what a changed tempo costs the player, how soon it is heard, and how the stretcher's
// engines compare on their own. benchTempoCpu() plays one click track at two tempos through
// playCpu() and runs the rubberband command on the same file. benchTempoLatency() plays a file
// whose frames encode their own index, so the monitor's recording shows where the sound first
// changes. benchEngines() feeds the library directly from memory and needs no sink. Each prints a
// line of detail and then its table rows.
constexpr int Rate = 48000;
constexpr int Rounds = 10;

// CPU ms of this process per second of sound, playing file to its end at a tempo.
Figure playCpu(const QByteArray &sink, const QByteArray &file, int tempo, double musicSeconds)
{
    TMediaPlayer player(std::make_unique<Audio::SinkAudioOutput>(sink));
    player.setFileName(file);
    player.Open();
    // Set before Play(), so the whole play runs at one tempo and no change of tempo falls within
    // the measurement.
    player.setTempo(tempo);
    spin(200);
    const double c0 = ownCpuMs(), t0 = nowMs();
    player.Play();
    // Sleeps until an event arrives. Polling Mode() in a busy loop would add its own CPU to the
    // figure.
    while (player.Mode() == MediaMode::Playing)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double played = nowMs() - t0;
    const double cpu = ownCpuMs() - c0;
    player.Close();
    // 10 s of music at 105 should last 10 * 1000 * 100 / 105 = 9524 ms. A play shorter than nine
    // tenths of that, 8571 ms, failed or broke off, and its figure is marked as not measured.
    const double expected = musicSeconds * 1000.0 * 100 / tempo;
    return single(cpu / (played / 1000.0), played >= expected * 0.9);
}

} // namespace

void benchTempoCpu(const QByteArray &sink, int seconds)
{
    TreeFixture tree;
    writeWav("music.wav", WavSpec{Rate * seconds, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
             [](int64_t f, int) { return clickTrackSample(f, Rate); });
    const Figure plain = playCpu(sink, "music.wav", 100, seconds);
    const Figure stretched = playCpu(sink, "music.wav", 105, seconds);

    // The command-line stretcher in its real-time mode, the same ratio, on the same file: CPU
    // per second of the sound it makes (the file's length / 1.05).
    const double k0 = childrenCpuMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("rubberband", "rubberband", "--realtime", "-q", "-T", "1.05", "music.wav", "out.wav",
               nullptr);
        // Reached only if execlp() failed. _exit() leaves without flushing the output buffers
        // copied from the parent, and the status 127 makes the figure below count as not measured.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Read after waitpid(), since a child's CPU time is added to its parent's account once it has
    // been waited for. The divisor is the length of the sound made, not the time the command ran,
    // as it writes a file and need not keep pace with playback.
    const double theirs = (childrenCpuMs() - k0) / (seconds / 1.05);
    const Figure cli = single(theirs, WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::printf("tempo: CPU per second of playback of %d s of music: %.2f ms at 100 %%, %.2f ms at "
                "105 %%; rubberband --realtime -T 1.05 on the same file: %.2f ms per second of "
                "its output\n",
                seconds, plain.value, stretched.value, cli.value);
    tableRow("player at 105 %: CPU per second of playback", stretched, "ms",
             "rubberband --realtime, same file and ratio", cli, Aim::RatioAtMost, 1.2);
    // The limit of 1e9 is no real bound: the row sets the cost of stretching beside plain
    // playback.
    tableRow("player at 105 %: CPU per second of playback", stretched, "ms",
             "the same player at 100 %", plain, Aim::RatioAtMost, 1e9);
}

void benchTempoLatency(const QByteArray &sink)
{
    TreeFixture tree;
    writeIndexedWav("indexed.wav", WavSpec{Rate * 40, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16});
    Monitor monitor(sink);
    monitor.waitForSound();
    TMediaPlayer player(std::make_unique<Audio::SinkAudioOutput>(sink));
    player.setFileName("indexed.wav");
    player.Open();
    std::vector<double> changes, starts;
    for (int round = 0; round < Rounds; ++round) {
        // The reference: a click's Play to the first frame heard.
        monitor.waitForQuiet();
        player.setTempo(100);
        // Each round starts 3 s further on, the last at 1000 + 9 * 3000 = 28000 ms, well inside
        // the 40 s file.
        player.setPosition(1000 + round * 3000);
        double t0 = nowMs();
        player.Play();
        if (const auto delay = monitor.waitForFirstSound(t0))
            starts.push_back(*delay);
        // Plain sound for a moment, then the request: the first frame that is no longer the
        // file's own is the change heard.
        spin(300 + round * 37, [&] { monitor.pump(); });
        // The wait before this grows by 37 ms a round, from 300 to 633, so the requests do not all
        // come at the same moment of a play.
        t0 = nowMs();
        player.setTempo(105);
        spin(400, [&] { monitor.pump(); });
        player.Stop();
        // Begins 100 ms before the request, and at frame 1 or later because the loop reads the
        // frame before n.
        const qsizetype from = std::max<qsizetype>(monitor.frameAtTime(t0 - 100), 1);
        for (qsizetype n = from; n < monitor.frames(); ++n) {
            const int64_t was = frameIndexOf(monitor.left(n - 1), monitor.right(n - 1));
            const int64_t is = frameIndexOf(monitor.left(n), monitor.right(n));
            // Untouched sound counts up by one, 5000, 5001, 5002, so the first frame that breaks
            // the run is the change. Frames where `was` is not above 0 are passed over, and a
            // round without a break adds no sample.
            if (was > 0 && is != was + 1) {
                changes.push_back(monitor.timeOf(n) - t0);
                break;
            }
        }
    }
    const Figure a = medianOf(changes, Rounds), b = medianOf(starts, Rounds);
    std::printf("tempo: setTempo(105) to the first changed frame at the monitor, median %.1f ms "
                "(max %.1f; %d of %d rounds: %s); Play to the first frame %.1f ms (%d of %d: %s)\n",
                a.value, percentile(changes, 1.0), a.samples, Rounds, listed(changes).c_str(),
                b.value, b.samples, Rounds, listed(starts).c_str());
    tableRow("player: tempo request to the change heard", a, "ms",
             "Play to the first frame, same player", b, Aim::ValueAtMost, 150.0);
}

void benchEngines()
{
    using RubberBand::RubberBandStretcher;
    struct Engine
    {
        const char *name;
        RubberBandStretcher::Options options;
    };
    // The order matters: the rows at the end take figures[0] as R2, [1] as the short window and
    // [2] as the full R3.
    const Engine engines[] = {
        {"R2", RubberBandStretcher::OptionEngineFaster},
        {"R3, short window (the player's)",
         RubberBandStretcher::OptionEngineFiner | RubberBandStretcher::OptionWindowShort},
        {"R3, full", RubberBandStretcher::OptionEngineFiner},
    };
    const int seconds = 10;
    std::vector<float> music(size_t(Rate * seconds));
    for (size_t i = 0; i < music.size(); ++i)
        music[i] = float(clickTrackSample(int64_t(i), Rate));
    double figures[3] = {};
    for (int e = 0; e < 3; ++e) {
        // The library takes a time ratio, output length over input length, so a tempo of 105 is
        // 100 / 105 = 0.952. The pitch scale of 1.0 keeps the tone where it was.
        RubberBandStretcher s(Rate, 2,
                              engines[e].options | RubberBandStretcher::OptionProcessRealTime
                                  | RubberBandStretcher::OptionChannelsTogether,
                              100.0 / 105, 1.0);
        s.setMaxProcessSize(1024);
        // In real-time mode the stretcher wants this many zeros ahead of the music, and its first
        // getStartDelay() frames of output come before the music proper.
        const size_t pad = s.getPreferredStartPad();
        size_t drop = s.getStartDelay();
        std::vector<float> in(1024), out(4096);
        std::vector<int16_t> heard;
        size_t fed = 0, padded = 0;
        const auto begin = std::chrono::steady_clock::now();
        while (fed < music.size()) {
            const size_t n = std::min<size_t>(s.getSamplesRequired(), 1024);
            for (size_t i = 0; i < n; ++i) {
                // Zeros until the pad is used up, then music, then zeros if it ends inside the
                // block. With a pad of 1500 and blocks of 1024, the first block is silent and the
                // second has 476 zeros before the music.
                in[i] = padded < pad ? 0.0f : (fed < music.size() ? music[fed++] : 0.0f);
                padded += padded < pad;
            }
            const float *ins[2] = {in.data(), in.data()};
            s.process(ins, n, false);
            for (int got; (got = s.available()) > 0;) {
                // Both channels are fed the same samples but need separate room for output: each
                // gets half of `out`, 2048 frames, which is why no more is retrieved at a time.
                // Only the first channel is kept.
                float *outs[2] = {out.data(), out.data() + 2048};
                const size_t r = s.retrieve(outs, std::min(got, 2048));
                for (size_t i = 0; i < r; ++i) {
                    // Counts down across blocks, so a start delay longer than one retrieval is
                    // still dropped in full.
                    if (drop > 0) {
                        --drop;
                        continue;
                    }
                    heard.push_back(int16_t(std::lround(std::clamp(out[i], -1.0f, 1.0f) * 32767)));
                }
            }
        }
        const double cpu =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count()
            / (seconds / 1.05);
        // How wide the clicks come out: the residue above a tenth of its peak, around each.
        const std::vector<double> clicks = clickFrames(heard, Rate);
        double widest = 0;
        // A pure sine obeys x[n] = c * x[n-1] - x[n-2] with this c. What is left over is near 0 on
        // the steady tone and large where a click disturbs it.
        const double c = 2 * std::cos(2 * M_PI * ToneHz / Rate);
        for (double at : clicks) {
            // 50 ms to each side, 2400 frames, cut at the ends of the sound. The lower bound is 2
            // because the residue reads two frames back.
            const int64_t lo = std::max<int64_t>(int64_t(at) - Rate / 20, 2);
            const int64_t hi = std::min<int64_t>(int64_t(at) + Rate / 20, int64_t(heard.size()));
            double peak = 0;
            std::vector<double> r;
            for (int64_t n = lo; n < hi; ++n) {
                r.push_back(
                    std::fabs(heard[size_t(n)] - c * heard[size_t(n - 1)] + heard[size_t(n - 2)]));
                peak = std::max(peak, r.back());
            }
            int64_t first = -1, last = -1;
            for (int64_t k = 0; k < int64_t(r.size()); ++k)
                if (r[size_t(k)] > peak / 10) {
                    first = first < 0 ? k : first;
                    last = k;
                }
            // Frames 2390 to 2438 above the threshold are 48 frames, 1.0 ms. If none is above it,
            // both ends stay at -1 and the width is 0.
            widest = std::max(widest, double(last - first) * 1000.0 / Rate);
        }
        // Keeps one second away from each end of the output. The tone and the click width are only
        // printed; the rows compare CPU alone.
        const double hz = toneHz(heard, Rate, Rate, int64_t(heard.size()) - Rate, clicks);
        std::printf("engine %s at 105 %%: %.1f ms CPU per second of output, start delay %.1f ms, "
                    "widest click %.1f ms (1 ms in the music), tone %.2f Hz\n",
                    engines[e].name, cpu, double(s.getStartDelay()) * 1000.0 / Rate, widest, hz);
        figures[e] = cpu;
    }
    tableRow("stretcher R3 short window: CPU per second of output at 105 %",
             single(figures[1], true), "ms", "R2, same fixture", single(figures[0], true),
             Aim::RatioAtMost, 1.5);
    tableRow("stretcher R3 short window: CPU per second of output at 105 %",
             single(figures[1], true), "ms", "R3 full, same fixture", single(figures[2], true),
             Aim::RatioAtMost, 1.0);
}
