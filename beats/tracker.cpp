// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker.h"

#include "monoreader.h"
#include "pulse.h"
#include "tempo.h"

#include <dsp/onsets/DetectionFunction.h>
#include <dsp/tempotracking/DownBeat.h>
#include <dsp/tempotracking/TempoTrackV2.h>
#include <maths/MathUtilities.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Beats {

namespace {

// The library's own analysis hop, 512 frames at 44.1 kHz, and the rate its downbeat finder
// works at (about 2.8 kHz: a power-of-two decimation, at most 64).
constexpr double HopSeconds = 0.01161;
constexpr double DownbeatRate = 3000;
// The onset curve's first values stand for the frames before the music's first sound.
constexpr size_t LeadingValues = 2;
// The fewest beats that make a grid: two bars of four.
constexpr size_t MinBeats = 8;
constexpr int Metres[] = {2, 3, 4, 6};
// Blocks read between two looks at the cancel flag: about three seconds of music.
constexpr int HopsBetweenChecks = 256;

bool cancelled(const std::atomic<bool> *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// The beats' places in their bars: the metre whose downbeats stand out most, numbered from the
// library's first downbeat for it.
QList<Beat> placedInBars(DownBeat &finder, const float *decimated, size_t decimatedLength,
                         const std::vector<double> &beats, const std::vector<double> &seconds)
{
    int bestMetre = 4, bestFirst = 0;
    double bestContrast = -1;
    for (const int metre : Metres) {
        if (beats.size() < size_t(2 * metre + 1))
            continue;
        finder.setBeatsPerBar(metre);
        std::vector<int> downbeats;
        finder.findDownBeats(decimated, decimatedLength, beats, downbeats);
        if (downbeats.empty())
            continue;
        std::vector<double> sd;
        finder.getBeatSD(sd);
        const int phase = downbeats.front() % metre;
        const double contrast = Pulse::downbeatContrast(sd, metre, phase);
        if (contrast > bestContrast) {
            bestContrast = contrast;
            bestMetre = metre;
            bestFirst = phase;
        }
    }
    QList<Beat> out;
    out.reserve(qsizetype(seconds.size()));
    for (size_t i = 0; i < seconds.size(); ++i)
        out.append(
            {seconds[i], int(((long(i) - bestFirst) % bestMetre + bestMetre) % bestMetre) + 1});
    return out;
}

} // namespace

Analysis analyseMusic(const QByteArray &wav, const std::atomic<bool> *cancel)
{
    Analysis out;
    MonoReader reader;
    if (const QString why = reader.open(wav); !why.isEmpty()) {
        out.outcome = Analysis::Unreadable;
        out.reason = why;
        return out;
    }
    const int rate = reader.rate();
    const int factor = std::clamp(MathUtilities::nextPowerOfTwo(int(rate / DownbeatRate)), 2, 64);
    // The downbeat finder takes hops that are a whole number of its decimation.
    const int hop = std::max(1, int(std::lround(rate * HopSeconds / factor))) * factor;

    DFConfig config;
    config.stepSize = unsigned(hop);
    config.frameLength = unsigned(2 * hop);
    config.DFType = DF_COMPLEXSD;
    config.dbRise = 3;
    config.adaptiveWhitening = false;
    config.whiteningRelaxCoeff = -1;
    config.whiteningFloor = -1;
    DetectionFunction onsets(config);
    DownBeat finder{float(rate), size_t(factor), size_t(hop)};

    // Each frame of the onset curve looks at two hops from its own; the second hop is read ahead.
    std::vector<float> window(size_t(2 * hop), 0.0f);
    std::vector<double> frame(size_t(2 * hop));
    int64_t total = reader.read(window.data(), 2 * hop);
    std::vector<double> curve;
    for (int64_t start = 0; start < total; start += hop) {
        if (curve.size() % HopsBetweenChecks == 0 && cancelled(cancel)) {
            out.outcome = Analysis::Cancelled;
            return out;
        }
        std::copy(window.begin(), window.end(), frame.begin());
        curve.push_back(onsets.processTimeDomain(frame.data()));
        finder.pushAudioBlock(window.data());
        std::copy(window.begin() + hop, window.end(), window.begin());
        std::fill(window.begin() + hop, window.end(), 0.0f);
        const int64_t got = reader.read(window.data() + hop, hop);
        total += got;
    }
    out.seconds = double(total) / rate;
    out.outcome = Analysis::NoPulse;
    out.reason = noPulseReason();
    if (curve.size() <= LeadingValues + MinBeats)
        return out;

    const std::vector<double> df(curve.begin() + LeadingValues, curve.end());
    std::vector<double> periods(df.size(), 0.0), tempi, beats;
    TempoTrackV2 tracker{float(rate), size_t(hop)};
    tracker.calculateBeatPeriod(df, periods, tempi);
    tracker.calculateBeats(df, periods, beats);
    const double hopsPerMinute = 60.0 * rate / hop;
    beats = Pulse::atCountedLevel(df, std::move(beats), hopsPerMinute);
    if (beats.size() < MinBeats || !Pulse::isPulse(df, beats))
        return out;
    beats = Pulse::fittedToEnds(df, std::move(beats));
    const double tempo = hopsPerMinute * double(beats.size() - 1) / (beats.back() - beats.front());
    if (beats.size() < MinBeats || !isTempoInRange(tempo))
        return out;

    std::vector<double> seconds;
    for (const double b : beats)
        seconds.push_back(std::max(0.0, (b + double(LeadingValues)) * hop / rate));
    size_t decimatedLength = 0;
    const float *decimated = finder.getBufferedAudio(decimatedLength);
    out.grid = Grid(placedInBars(finder, decimated, decimatedLength, beats, seconds));
    out.outcome = Analysis::Found;
    out.reason.clear();
    return out;
}

} // namespace Beats
