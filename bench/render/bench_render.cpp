// SPDX-License-Identifier: GPL-3.0-or-later
// Speed variants of a 3-minute stereo music at 44.1 kHz: five rendered at once by the program's
// engine, against Rubber Band's own command line with the same engine options (R3, offline,
// channels together) run five times one after the other, in the same run on the same file.
//
//   bench_render [ROUNDS]   (default 1; each round is about two minutes on a quiet machine)
#include "render/batch.h"
#include "sortofmusic.h"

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

double music(int64_t frame, int channel)
{
    return sortOfMusic(frame, channel, Rate);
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
