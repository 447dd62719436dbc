// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the media player against the audio server of the test command (scripts/pulse.sh
// starts one; run this with its environment). Every figure is printed beside a reference
// measured in the same run.
//
//   bench_audio [latency|position|open|memory|cpu|tempo-cpu|tempo-latency|engines|trace FILE]...
//   (default: all)
#include "audio/mediaplayer.h"
#include "audio/shutdown.h"
#include "audio/sinkoutput.h"

#include "tempo_bench.h"

#include "fixture.h"
#include "measure.h"
#include "monitor.h"
#include "reference.h"
#include "tablerow.h"
#include "wavfile.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using Audio::MediaMode;
using Audio::TMediaPlayer;

namespace {

constexpr int Rate = 48000;
constexpr int Rounds = 10;

struct Sink
{
    QByteArray name;
    QByteArray module;
};

Sink loadSink()
{
    Sink sink{"velbench" + QByteArray::number(::getpid()), {}};
    QProcess p;
    p.start(
        "pactl",
        {"load-module", "module-null-sink", "sink_name=" + sink.name, "rate=48000", "channels=2"});
    p.waitForFinished();
    sink.module = p.readAllStandardOutput().trimmed();
    for (int i = 0; i < 300; ++i) {
        const auto outputs = QMediaDevices::audioOutputs();
        if (std::any_of(outputs.begin(), outputs.end(),
                        [&](const QAudioDevice &d) { return d.id() == sink.name; }))
            break;
        spin(10);
    }
    return sink;
}

void unloadSink(const Sink &sink)
{
    QProcess::execute("pactl", {"unload-module", sink.module});
}

// Click to sound: Open + Play until the file's first frame is heard, against paplay. Each round
// begins on a silent sink and ends when the sound is heard, however long a busy machine makes
// either take.
void benchLatency(const Sink &sink)
{
    TreeFixture tree;
    writeWav("click.wav", WavSpec{Rate, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
             [](int64_t f, int) { return 0.5 * std::sin(double(f) * 0.05) + 0.01; });
    Monitor monitor(sink.name);
    monitor.waitForSound();
    TMediaPlayer player(std::make_unique<Audio::SinkAudioOutput>(sink.name));
    std::vector<double> ours, theirs;
    for (int round = 0; round < Rounds; ++round) {
        monitor.waitForQuiet();
        double t0 = nowMs();
        player.setFileName("click.wav");
        player.Open();
        player.Play();
        if (const auto delay = monitor.waitForFirstSound(t0))
            ours.push_back(*delay);
        player.Stop();
        player.Close();

        monitor.waitForQuiet();
        QProcess paplay;
        t0 = nowMs();
        paplay.start("paplay", {"-d", sink.name, "click.wav"});
        if (const auto delay = monitor.waitForFirstSound(t0))
            theirs.push_back(*delay);
        paplay.kill();
        paplay.waitForFinished();
    }
    const Figure a = medianOf(ours, Rounds), b = medianOf(theirs, Rounds);
    std::printf("latency (Open+Play to first frame at the monitor), median: %.1f ms (%d of %d "
                "rounds heard: %s); paplay %.1f ms (%d of %d: %s)\n",
                a.value, a.samples, Rounds, listed(ours).c_str(), b.value, b.samples, Rounds,
                listed(theirs).c_str());
    tableRow("player: Open + Play to the first frame at the monitor", a, "ms", "paplay, same file",
             b, Aim::ExcessAtMost, 0.0);
}

// How far ahead of its own clock the sink renders, in ms. A null sink mixes a block of its
// configured latency as soon as its clock reaches the block's start, and its monitor delivers the
// block at once: a frame reaches the monitor that long before the sink's clock plays it, which is
// when the server, like a sound card, counts it as heard. The server reports that latency
// ("configured" in pactl list sinks); nothing of the player goes into it.
std::optional<double> renderAheadMs(const QByteArray &sink)
{
    QProcess p;
    p.start("pactl", {"list", "sinks"});
    p.waitForFinished(5000);
    bool ours = false;
    for (const QByteArray &raw : p.readAllStandardOutput().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("Name: "))
            ours = line.mid(6) == sink;
        const qsizetype at = line.indexOf("configured ");
        if (ours && line.startsWith("Latency: ") && at > 0)
            return line.mid(at + 11).split(' ').value(0).toDouble() / 1000.0;
    }
    return std::nullopt;
}

// Position against the sound: every few ms, the player's position beside the frame heard at
// that moment (every frame of the file encodes its own index).
void benchPosition(const Sink &sink, int seconds)
{
    TreeFixture tree;
    writeIndexedWav("indexed.wav",
                    WavSpec{Rate * (seconds + 1), Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16});
    Monitor monitor(sink.name);
    monitor.waitForSound();
    TMediaPlayer player(std::make_unique<Audio::SinkAudioOutput>(sink.name));
    player.setFileName("indexed.wav");
    player.Open();
    player.setPosition(1);
    player.Play();
    std::vector<std::pair<double, int>> readings;
    spin(seconds * 1000.0, [&] {
        readings.push_back({nowMs(), player.Position()});
        monitor.pump();
    });
    const std::optional<double> ahead = renderAheadMs(sink.name);
    player.Stop();
    spin(300, [&] { monitor.pump(); });
    // The monitor's own offset: its frames arrive `ahead` ms before the sink plays them, so the
    // frame heard at t is the one the monitor delivered at t - ahead. The figures at the monitor
    // as it is come beside them.
    std::vector<double> errors, signedErrors, rawSigned;
    for (const auto &[t, position] : readings) {
        const auto heardAt = [&](double when) -> int64_t {
            const qsizetype n = monitor.frameAtTime(when);
            if (n < 0 || n >= monitor.frames() || position < 100)
                return -1;
            const int64_t heard = frameIndexOf(monitor.left(n), monitor.right(n));
            return heard > 0 ? heard : -1;
        };
        if (const int64_t raw = heardAt(t); raw > 0)
            rawSigned.push_back(double(position) - double(raw) * 1000.0 / Rate);
        if (!ahead)
            continue;
        if (const int64_t heard = heardAt(t - *ahead); heard > 0) {
            const double error = double(position) - double(heard) * 1000.0 / Rate;
            errors.push_back(std::abs(error));
            signedErrors.push_back(error);
        }
    }
    const auto delays = monitor.deliveryDelays();
    std::printf("position minus sound at the monitor as it is, over %d s: median %+.1f ms, "
                "p1 %+.1f ms, p99 %+.1f ms\n",
                seconds, percentile(rawSigned, 0.5), percentile(rawSigned, 0.01),
                percentile(rawSigned, 0.99));
    std::printf("the sink renders %.2f ms ahead of its clock (its configured latency); the "
                "monitor's frames moved back by that much:\n",
                ahead.value_or(-1));
    std::printf("position minus sound over %d s: median %+.1f ms, p1 %+.1f ms, p99 %+.1f ms\n",
                seconds, percentile(signedErrors, 0.5), percentile(signedErrors, 0.01),
                percentile(signedErrors, 0.99));
    std::printf("position error over %d s (%zu readings): median %.1f ms, p99 %.1f ms; "
                "the measurement's own spread (monitor delivery): median %.1f ms, p99 %.1f ms\n",
                seconds, errors.size(), percentile(errors, 0.5), percentile(errors, 0.99),
                percentile(delays, 0.5), percentile(delays, 0.99));
    const Figure spread = percentileOf(delays, 0.99, int(delays.size()));
    tableRow("player: position error, p99 of a play",
             percentileOf(errors, 0.99, int(readings.size())), "ms",
             "the monitor's own delivery spread p99", spread, Aim::ValueAtMost, 5.0);
    tableRow("player: position error, median of a play",
             percentileOf(errors, 0.5, int(readings.size())), "ms",
             "the monitor's own delivery spread p99", spread, Aim::ValueAtMost, 2.0);
}

// Open time of a 1 MB file and of a 2 GB one.
void benchOpen()
{
    TreeFixture tree;
    writeWav("small.wav", WavSpec{262144, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
             [](int64_t f, int) { return 0.3 * std::sin(double(f) * 0.05); });
    writeSparseWav("huge.wav", Rate, 2, 536870000);
    TMediaPlayer player(std::make_unique<Audio::SinkAudioOutput>());
    constexpr int Opens = 200;
    auto time = [&](const QByteArray &name) {
        std::vector<double> t;
        for (int i = 0; i < Opens; ++i) {
            player.setFileName(name);
            const double t0 = nowMs();
            player.Open();
            // An Open that failed measured nothing.
            if (player.Mode() == MediaMode::Stopped)
                t.push_back(nowMs() - t0);
            player.Close();
        }
        return medianOf(t, Opens);
    };
    time("small.wav");
    const Figure small = time("small.wav"), huge = time("huge.wav");
    std::printf("Open, median of %d: 1 MB %.3f ms (%d opened), 2 GB %.3f ms (%d opened)\n", Opens,
                small.value, small.samples, huge.value, huge.samples);
    tableRow("player: Open of a 2 GB file", huge, "ms", "Open of a 1 MB file", small,
             Aim::RatioAtMost, 1.5);
}

// Peak memory while playing (and jumping about) the 2 GB file, minus idle; the same for 1 MB.
void benchMemory()
{
    TreeFixture tree;
    writeWav("small.wav", WavSpec{262144, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
             [](int64_t f, int) { return 0.3 * std::sin(double(f) * 0.05); });
    writeSparseWav("huge.wav", Rate, 2, 536870000);
    TMediaPlayer player(std::make_unique<Audio::SinkAudioOutput>());
    // In MB; a play that never started, or a size that could not be read, measured nothing.
    auto growth = [&](const QByteArray &name) {
        spin(200);
        const long idle = ownRssKb();
        long peak = idle;
        bool played = true;
        player.setFileName(name);
        player.Open();
        for (const double at : {0.0, 0.5, 0.9, 0.25}) {
            player.setPosition(int(player.Length() * at));
            player.Play();
            played = played && player.Mode() == MediaMode::Playing;
            spin(1500, [&] { peak = std::max(peak, ownRssKb()); });
        }
        player.Stop();
        player.Close();
        return single(double(peak - idle) / 1024, played && idle >= 0);
    };
    // The most the reader decodes ahead: 12 s of stereo float at 192 kHz, 18.4 MB.
    writeWav("hires.wav", WavSpec{192000 * 30, 192000, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
             [](int64_t f, int) { return 0.3 * std::sin(double(f) * 0.01); });
    growth("small.wav");
    const Figure small = growth("small.wav"), huge = growth("huge.wav");
    const Figure hires = growth("hires.wav");
    std::printf("memory growth (peak RSS while playing minus idle): 2 GB file %.0f KB; 1 MB file "
                "%.0f KB; 192 kHz stereo float %.0f KB\n",
                huge.value * 1024, small.value * 1024, hires.value * 1024);
    tableRow("player: memory growth while playing a 2 GB file", huge, "MB",
             "the same for a 1 MB file", small, Aim::ValueAtMost, 8.0);
    tableRow("player: memory growth while playing 192 kHz stereo float", hires, "MB",
             "the same for a 1 MB file", small, Aim::ValueAtMost, 24.0);
}

// CPU per second of playback, against paplay playing the same file.
void benchCpu(const Sink &sink, int seconds)
{
    TreeFixture tree;
    writeWav("music.wav", WavSpec{Rate * seconds, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
             [](int64_t f, int) { return 0.3 * std::sin(double(f) * 0.05); });
    TMediaPlayer player(std::make_unique<Audio::SinkAudioOutput>(sink.name));
    player.setFileName("music.wav");
    player.Open();
    spin(200);
    const double c0 = ownCpuMs(), t0 = nowMs();
    const long w0 = ownWakeups();
    player.Play();
    while (player.Mode() == MediaMode::Playing)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // A play that ended early (or never began) did not measure playback.
    const double played = nowMs() - t0;
    const Figure ours = single((ownCpuMs() - c0) / (played / 1000.0), played >= seconds * 900.0);
    const double wakeups = double(ownWakeups() - w0) / (played / 1000.0);
    player.Close();

    const double k0 = childrenCpuMs(), t1 = nowMs();
    const long v0 = childrenWakeups();
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("paplay", "paplay", "-d", sink.name.constData(), "music.wav", nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double theyPlayed = nowMs() - t1;
    const Figure theirs =
        single((childrenCpuMs() - k0) / (theyPlayed / 1000.0),
               WIFEXITED(status) && WEXITSTATUS(status) == 0 && theyPlayed >= seconds * 900.0);
    const double theirWakeups = double(childrenWakeups() - v0) / (theyPlayed / 1000.0);
    std::printf("CPU per second of playback: %.2f ms over %.1f s, %.0f wakeups a second; paplay "
                "%.2f ms over %.1f s, %.0f wakeups a second\n",
                ours.value, played / 1000, wakeups, theirs.value, theyPlayed / 1000, theirWakeups);
    tableRow("player: CPU per second of playback", ours, "ms", "paplay, same file", theirs,
             Aim::RatioAtMost, 1.5);
}

// Position readings beside the sound, for a look at one file.
void trace(const Sink &sink, const QByteArray &file)
{
    Monitor monitor(sink.name);
    monitor.waitForSound();
    TMediaPlayer player(std::make_unique<Audio::SinkAudioOutput>(sink.name));
    player.setFileName(file);
    player.Open();
    const double t0 = nowMs();
    player.Play();
    std::vector<std::pair<double, int>> readings;
    spin(player.Length() + 600.0, [&] {
        readings.push_back({nowMs(), player.Position()});
        monitor.pump();
    });
    spin(300, [&] { monitor.pump(); });
    if (const auto delay = monitor.delayToFirstSound(t0))
        std::printf("first sound %.1f ms after Play\n", *delay);
    else
        std::printf("no sound heard\n");
    for (size_t i = 0; i < readings.size(); i += 10) {
        const auto &[t, position] = readings[i];
        const qsizetype n = monitor.frameAtTime(t);
        const int64_t heard =
            n >= 0 && n < monitor.frames() ? frameIndexOf(monitor.left(n), monitor.right(n)) : -1;
        std::printf("t %7.1f  position %6d  heard %8.1f\n", t - t0, position,
                    heard * 1000.0 / Rate);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    nowMs(); // starts the clock
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        std::fprintf(stderr, "no audio server: run under scripts/pulse.sh's environment\n");
        return 1;
    }
    QStringList what = app.arguments().mid(1);
    if (what.isEmpty())
        what = {"latency", "position",  "open",          "memory",
                "cpu",     "tempo-cpu", "tempo-latency", "engines"};
    const Sink sink = loadSink();
    for (qsizetype i = 0; i < what.size(); ++i) {
        const QString &w = what[i];
        if (w == "latency")
            benchLatency(sink);
        else if (w == "position")
            benchPosition(sink, 60);
        else if (w == "position-short")
            benchPosition(sink, 5);
        else if (w == "open")
            benchOpen();
        else if (w == "memory")
            benchMemory();
        else if (w == "cpu")
            benchCpu(sink, 10);
        else if (w == "tempo-cpu")
            benchTempoCpu(sink.name, 10);
        else if (w == "tempo-latency")
            benchTempoLatency(sink.name);
        else if (w == "engines")
            benchEngines();
        else if (w == "trace" && i + 1 < what.size())
            trace(sink, what[++i].toLocal8Bit());
        std::fflush(stdout);
    }
    unloadSink(sink);
    Audio::shutdownAudio();
    return finish();
}
