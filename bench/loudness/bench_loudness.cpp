// SPDX-License-Identifier: GPL-3.0-or-later
// A music's loudness (EBU R 128 integrated loudness and true peak, through libebur128): the time
// it takes per minute of music, against decoding the same file with libsndfile alone, in the
// same rounds; and a count-in rendered for a GO, spoken and clicked.
//
//   bench_loudness [ROUNDS]   (default 7)
#include "countin/countin.h"
#include "loudness/measure.h"
#include "sortofmusic.h"

#include "measure.h"
#include "tablerow.h"
#include "wavfile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <sndfile.h>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr int Seconds = 180;
constexpr double Minutes = Seconds / 60.0;

double music(int64_t frame, int channel)
{
    return sortOfMusic(frame, channel, Rate);
}

// Decodes the whole file as the meter does (floats, 8192 frames at a time); frames decoded, or
// -1.
int64_t decodeAll(const QByteArray &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(path.constData(), SFM_READ, &info);
    if (!file)
        return -1;
    std::vector<float> block(size_t(8192) * size_t(info.channels));
    int64_t total = 0;
    sf_count_t got;
    while ((got = sf_readf_float(file, block.data(), 8192)) > 0)
        total += got;
    sf_close(file);
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QByteArray path = QFile::encodeName(dir.path()) + "/Valse.wav";
    if (!writeWav(path, WavSpec{Seconds * Rate, Rate, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}, music))
        return 1;
    std::printf("A %d s stereo 16-bit music at %d Hz; %d rounds, decoding then measuring in "
                "each.\n",
                Seconds, Rate, rounds);

    // Each round decodes, then measures, the same file (in the page cache after the first read,
    // which is left out).
    decodeAll(path);
    std::vector<double> decode, measure;
    for (int round = 0; round < rounds; ++round) {
        double start = nowMs();
        const int64_t frames = decodeAll(path);
        const double decodeMs = nowMs() - start;
        if (frames == int64_t(Seconds) * Rate)
            decode.push_back(decodeMs / Minutes);

        Loudness::Measurement m;
        start = nowMs();
        const Loudness::Failure f = Loudness::measureFile(path, m);
        const double measureMs = nowMs() - start;
        if (f.ok())
            measure.push_back(measureMs / Minutes);
        std::printf("round %d: decoding %.1f ms, measuring %.1f ms (%.2f LUFS, %.2f dBTP)%s\n",
                    round + 1, decodeMs, measureMs, m.integratedLufs, m.truePeakDbtp,
                    f.ok() ? "" : " (failed)");
    }
    std::printf("per minute of music: measuring %s ms; decoding %s ms\n", listed(measure).c_str(),
                listed(decode).c_str());
    // A plan of twenty 4-minute items measured in the background while the class begins.
    tableRow("loudness: measurement time per minute of music", medianOf(measure, rounds), "ms",
             "decoding the same file alone, per minute", medianOf(decode, rounds), Aim::ValueAtMost,
             500);

    // The count-in is rendered when GO is given with it, before its first sample can play. Each
    // round is at another tempo (another speed of speech), so that no word is kept from before;
    // then the same request again, its words kept.
    std::vector<double> words, again, clicks;
    CountIn::render({4, 0.5, 48000, 2, CountIn::Voice::Words}); // sets espeak-ng up
    for (int round = 0; round < rounds; ++round) {
        const CountIn::Request request{4, 0.44 - 0.005 * round, 48000, 2, CountIn::Voice::Words};
        double start = nowMs();
        const CountIn::Rendering w = CountIn::render(request);
        const double wordsMs = nowMs() - start;
        start = nowMs();
        const CountIn::Rendering a = CountIn::render(request);
        const double againMs = nowMs() - start;
        CountIn::Request clickRequest = request;
        clickRequest.voice = CountIn::Voice::Clicks;
        start = nowMs();
        const CountIn::Rendering c = CountIn::render(clickRequest);
        const double clicksMs = nowMs() - start;
        if (w.ok())
            words.push_back(wordsMs);
        if (a.ok())
            again.push_back(againMs);
        if (c.ok())
            clicks.push_back(clicksMs);
        std::printf("round %d: count-in of four words at %.3f s a beat %.2f ms, again %.2f ms, "
                    "of four clicks %.2f ms%s\n",
                    round + 1, request.periodS, wordsMs, againMs, clicksMs,
                    w.ok() && a.ok() && c.ok() ? "" : " (failed)");
    }
    tableRow("count-in: four words at 48 kHz stereo, rendered", medianOf(words, rounds), "ms",
             "four clicks, same request", medianOf(clicks, rounds), Aim::ValueAtMost, 20);
    tableRow("count-in: the same four words again (kept)", medianOf(again, rounds), "ms",
             "four clicks, same request", medianOf(clicks, rounds), Aim::ValueAtMost, 2);
    return finish();
}
