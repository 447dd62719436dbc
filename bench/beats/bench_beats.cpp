// SPDX-License-Identifier: GPL-3.0-or-later
// The search for a music's beats, on one core: CPU time per minute of music against decoding the
// same file with libsndfile, in the same rounds, one after the other. The music: three minutes
// of stereo at 44.1 kHz, drums in 4/4 at 120 with a rubato of ±3 %, and a piano waltz at 150.
//
//   bench_beats [ROUNDS]   (default 5)
#include "beats/tracker.h"

#include "measure.h"
#include "rhythm.h"
#include "tablerow.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <sched.h>
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Decodes the whole file a block at a time, as the analysis reads it; the frames read.
int64_t decode(const QByteArray &path)
{
    SF_INFO info{};
    SNDFILE *f = sf_open(path.constData(), SFM_READ, &info);
    if (!f)
        return -1;
    std::vector<float> block(size_t(512) * size_t(info.channels));
    int64_t frames = 0;
    float sink = 0;
    for (sf_count_t n; (n = sf_readf_float(f, block.data(), 512)) > 0;) {
        frames += n;
        sink += block[0];
    }
    sf_close(f);
    return sink == 12345.0f ? -1 : frames;
}

struct Music
{
    const char *name;
    RhythmSpec spec;
};

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // One core for both, the one this process started on.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(0, sched_getcpu()), &one);
    const bool pinned = sched_setaffinity(0, sizeof one, &one) == 0;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    RhythmSpec drums;
    drums.bpm = 120;
    drums.bars = 90;
    drums.rubato = 0.03;
    RhythmSpec waltz;
    waltz.voice = RhythmSpec::PianoWaltz;
    waltz.bpm = 150;
    waltz.beatsPerBar = 3;
    waltz.bars = 150;
    const Music musics[] = {{"drums.wav", drums}, {"waltz.wav", waltz}};
    double minutes[2] = {0, 0};
    for (int m = 0; m < 2; ++m) {
        const Rhythm r = makeRhythm(musics[m].spec);
        if (!writeRhythm(root + musics[m].name, musics[m].spec, r))
            return 1;
        minutes[m] = r.seconds / 60;
        std::printf("%s: %.1f s\n", musics[m].name, r.seconds);
    }
    std::printf("%s; %d round(s)\n", pinned ? "pinned to one core" : "not pinned", rounds);

    std::vector<double> analysis, decoding, analysisWall, decodingWall;
    int tried = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int m = 0; m < 2; ++m) {
            ++tried;
            const QByteArray path = root + musics[m].name;
            double cpu = ownCpuMs(), wall = nowMs();
            const bool decoded = decode(path) > 0;
            const double decodeCpu = ownCpuMs() - cpu, decodeWall = nowMs() - wall;
            cpu = ownCpuMs();
            wall = nowMs();
            const Beats::Analysis a = Beats::analyseMusic(path);
            const double analyseCpu = ownCpuMs() - cpu, analyseWall = nowMs() - wall;
            const bool found = a.outcome == Beats::Analysis::Found;
            std::printf("round %d, %s: decoding %.1f ms CPU (%.1f wall), analysis %.1f ms CPU "
                        "(%.1f wall), %lld beats at %.2f a minute%s\n",
                        round + 1, musics[m].name, decodeCpu, decodeWall, analyseCpu, analyseWall,
                        static_cast<long long>(a.grid.size()), a.grid.tempo(),
                        found && decoded ? "" : " (failed)");
            if (!found || !decoded)
                continue;
            analysis.push_back(analyseCpu / minutes[m]);
            decoding.push_back(decodeCpu / minutes[m]);
            analysisWall.push_back(analyseWall / minutes[m]);
            decodingWall.push_back(decodeWall / minutes[m]);
        }
    }
    std::printf("analysis, CPU ms per minute: %s\n", listed(analysis).c_str());
    std::printf("decoding, CPU ms per minute: %s\n", listed(decoding).c_str());

    tableRow("beats: analysis per minute of music, CPU on one core", medianOf(analysis, tried),
             "ms", "decoding the same file", medianOf(decoding, tried), Aim::ValueAtMost, 2000);
    tableRow("beats: analysis per minute of music, wall time", medianOf(analysisWall, tried), "ms",
             "decoding the same file", medianOf(decodingWall, tried), Aim::ValueAtMost, 2000);
    return finish();
}
