// SPDX-License-Identifier: GPL-3.0-or-later
// Speed variants of a 3-minute stereo music at 44.1 kHz: five rendered at once by the program's
// engine, against Rubber Band's own command line with the same engine options (R3, offline,
// channels together) run five times one after the other, in the same run on the same file.
//
//   bench_render [ROUNDS]   (default 1; each round is about two minutes on a quiet machine)
#include "render/batch.h"

#include "measure.h"
#include "tablerow.h"
#include "wavfile.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int Rate = 44100;
constexpr int Seconds = 180;
constexpr int Tempi[] = {70, 80, 90, 110, 120};
constexpr int Variants = int(std::size(Tempi));
constexpr double Pi = 3.14159265358979323846;

// A music of sorts: a chord that changes every two seconds, a beat of clicks and a little noise,
// each channel its own, well below full scale so that neither side has to scale it down.
double music(int64_t frame, int channel)
{
    const double t = double(frame) / Rate;
    const int bar = int(t / 2) % 4;
    const double roots[] = {220.0, 246.9, 196.0, 261.6};
    const double f = roots[bar] * (channel ? 1.5 : 1.0);
    double v = 0.12
        * (std::sin(2 * Pi * f * t) + std::sin(2 * Pi * f * 1.26 * t)
           + std::sin(2 * Pi * f * 1.5 * t));
    const double beat = std::fmod(t, 0.5);
    if (beat < 0.01)
        v += 0.3 * std::exp(-beat * 400) * std::sin(2 * Pi * 3000 * beat);
    const uint32_t noise = uint32_t(frame * 1103515245u + 12345u + uint32_t(channel) * 7919u);
    return v + 0.01 * (double(noise >> 16) / 32768.0 - 1.0);
}

// Runs rubberband once; its CPU time (user + system) in ms, or -1.
double runReference(const QByteArray &in, const QByteArray &out, int percent)
{
    const QByteArray ratio = QByteArray::number(100.0 / percent, 'f', 6);
    const double before = childrenCpuMs();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("rubberband", "rubberband", "-3", "--centre-focus", "-q", "-t", ratio.constData(),
                 in.constData(), out.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        return -1;
    return childrenCpuMs() - before;
}

} // namespace

int main(int argc, char **argv)
{
    // Each line as it comes, also into a log file: a round takes minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    const QByteArray source = root + "Valse_100.wav";
    if (!writeWav(source, WavSpec{Seconds * Rate, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                  music))
        return 1;
    std::printf("A %d s stereo music at %d Hz; five variants (70, 80, 90, 110, 120 %%); "
                "%u processors; %d round(s).\n",
                Seconds, Rate, std::thread::hardware_concurrency(), rounds);

    std::vector<double> oursWall, oursCpu, refWall, refCpu;
    for (int round = 0; round < rounds; ++round) {
        // The reference: the command line, five times one after the other.
        {
            double cpu = 0;
            bool ok = true;
            const double start = nowMs();
            for (const int percent : Tempi) {
                const QByteArray out = root + "rb_" + QByteArray::number(percent) + ".wav";
                const double used = runReference(source, out, percent);
                ::unlink(out.constData());
                ok = ok && used >= 0;
                cpu += used;
            }
            const double wall = nowMs() - start;
            std::printf("round %d: rubberband -3 --centre-focus, five runs: %.0f ms wall, "
                        "%.0f ms CPU per run%s\n",
                        round + 1, wall, cpu / Variants, ok ? "" : " (a run failed)");
            if (ok) {
                refWall.push_back(wall);
                refCpu.push_back(cpu / Variants);
            }
        }
        // The program's engine: the five at once.
        {
            std::atomic<int> failures{0};
            const double cpuBefore = ownCpuMs();
            const double start = nowMs();
            {
                Render::Batch batch({}, [&](int, const Render::Failure &f) {
                    if (!f.ok()) {
                        std::printf("  %s: %s\n", f.path.constData(),
                                    Render::englishReason(f).constData());
                        ++failures;
                    }
                });
                for (const int percent : Tempi)
                    batch.addVariant(source, root + "Valse_" + QByteArray::number(percent) + ".wav",
                                     percent);
                batch.start();
                batch.wait();
            }
            const double wall = nowMs() - start;
            const double cpu = (ownCpuMs() - cpuBefore) / Variants;
            std::printf("round %d: velmaro's engine, five at once: %.0f ms wall, %.0f ms CPU per "
                        "variant%s\n",
                        round + 1, wall, cpu, failures ? " (a variant failed)" : "");
            for (const int percent : Tempi)
                ::unlink((root + "Valse_" + QByteArray::number(percent) + ".wav").constData());
            if (!failures) {
                oursWall.push_back(wall);
                oursCpu.push_back(cpu);
            }
        }
    }
    std::printf("walls: ours %s; reference %s\n", listed(oursWall).c_str(),
                listed(refWall).c_str());

    tableRow("render: five variants of a 3-min stereo music, wall time", medianOf(oursWall, rounds),
             "ms", "rubberband -3 run five times in turn", medianOf(refWall, rounds),
             Aim::RatioAtMost, 0.5);
    tableRow("render: CPU time per variant", medianOf(oursCpu, rounds), "ms",
             "rubberband -3, one run", medianOf(refCpu, rounds), Aim::RatioAtMost, 1.1);
    return finish();
}
