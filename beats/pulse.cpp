// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulse.h"

#include "tempo.h"

#include <algorithm>
#include <cmath>

namespace Beats::Pulse {

namespace {

// The onset strength at a beat: the curve's highest value within two hops of it.
double strengthAt(const std::vector<double> &curve, double position)
{
    // A window of five hops allows for a beat placed slightly off the curve's peak. Hops outside
    // the curve are skipped, so a position far beyond either end gives 0.
    const long centre = std::lround(position);
    double best = 0;
    for (long i = centre - 2; i <= centre + 2; ++i)
        if (i >= 0 && i < long(curve.size()))
            best = std::max(best, curve[size_t(i)]);
    return best;
}

// The onset at a beat standing out of its surroundings: its strength less the curve's median
// over the half period either side (a decay or a held sound raises both alike).
double onsetAt(const std::vector<double> &curve, double position, double period)
{
    // Both ends are clamped to the curve, and to is exclusive, hence its + 1. A position well
    // outside the curve leaves nothing to measure and gives 0.
    const long from = std::max(0L, long(position - period / 2));
    const long to = std::min(long(curve.size()), long(position + period / 2) + 1);
    if (to <= from)
        return 0;
    // A copy, because nth_element reorders what it works on and the curve must keep its time
    // order.
    std::vector<double> around(curve.begin() + from, curve.begin() + to);
    std::nth_element(around.begin(), around.begin() + long(around.size() / 2), around.end());
    return std::max(0.0, strengthAt(curve, position) - around[around.size() / 2]);
}

double meanOf(const std::vector<double> &values)
{
    double sum = 0;
    for (const double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

// The median keeps a few missed or doubled beats from shifting the period, as a mean would let
// them. Fewer than two beats give 0.
double medianInterval(const std::vector<double> &beats)
{
    std::vector<double> d;
    for (size_t i = 1; i < beats.size(); ++i)
        d.push_back(beats[i] - beats[i - 1]);
    if (d.empty())
        return 0;
    std::nth_element(d.begin(), d.begin() + long(d.size() / 2), d.end());
    return d[d.size() / 2];
}

// The curve's normalised autocorrelation at its highest within 5 % of lag.
double autocorrelationNear(const std::vector<double> &curve, double lag)
{
    const double mean = meanOf(curve);
    double zero = 0;
    for (const double v : curve)
        zero += (v - mean) * (v - mean);
    // A flat or empty curve has no variation to compare, and dividing by zero below would give no
    // number.
    if (!(zero > 0))
        return 0;
    double best = 0;
    // The lag starts at 1 because at 0 the curve matches itself perfectly. A lag of 43 hops is
    // searched from 40 to 46.
    const long from = std::max(1L, long(std::floor(lag * 0.95)));
    const long to = long(std::ceil(lag * 1.05));
    for (long l = from; l <= to && l < long(curve.size()); ++l) {
        double sum = 0;
        for (size_t i = size_t(l); i < curve.size(); ++i)
            sum += (curve[i] - mean) * (curve[i - size_t(l)] - mean);
        // Dividing by the whole curve's energy keeps the result at 1 or below. As best starts from
        // 0, a negative correlation counts as none.
        best = std::max(best, sum / zero);
    }
    return best;
}

// N beats span N - 1 periods: 9 beats over 400 hops at 6000 hops a minute give 6000 × 8 / 400 =
// 120. Beats that do not advance give 0, which is outside the tempo range.
double tempoOf(const std::vector<double> &beats, double hopsPerMinute)
{
    if (beats.size() < 2 || !(beats.back() > beats.front()))
        return 0;
    return hopsPerMinute * double(beats.size() - 1) / (beats.back() - beats.front());
}

} // namespace

bool isPulse(const std::vector<double> &curve, const std::vector<double> &beats)
{
    const double mean = meanOf(curve);
    // A silent curve is refused here, before its mean becomes a divisor. The negated test also
    // refuses a mean that is not a number.
    if (beats.size() < 2 || !(mean > 1e-12))
        return false;
    double onBeats = 0;
    for (const double b : beats)
        onBeats += strengthAt(curve, b);
    // Strengths averaging 4.8 on the beats of a curve whose mean is 2 give 2.4, enough to pass
    // SalienceMin.
    const double salience = onBeats / double(beats.size()) / mean;
    return salience >= SalienceMin
        && autocorrelationNear(curve, medianInterval(beats)) >= AutocorrelationMin;
}

std::vector<double> atCountedLevel(const std::vector<double> &curve, std::vector<double> beats,
                                   double hopsPerMinute)
{
    // Each pass measures the beats left by the one before, so two passes can change the tempo
    // fourfold. Four beats are the least that put two in each alternate set.
    for (int pass = 0; pass < 2 && beats.size() >= 4; ++pass) {
        double even = 0, odd = 0, between = 0;
        for (size_t i = 0; i < beats.size(); ++i) {
            (i % 2 ? odd : even) += strengthAt(curve, beats[i]);
            if (i + 1 < beats.size())
                between += strengthAt(curve, (beats[i] + beats[i + 1]) / 2);
        }
        // With an odd number of beats the even positions hold one more: 7 beats are 4 even and 3
        // odd.
        const double evens = even / double((beats.size() + 1) / 2);
        const double odds = odd / double(beats.size() / 2);
        const double all = (even + odd) / double(beats.size());
        const double midpoints = between / double(beats.size() - 1);
        const double tempo = tempoOf(beats, hopsPerMinute);
        std::vector<double> next;
        // Averages of 10 and 1 pass, since 1 is below 0.2 × 10. The tempo test then allows halving
        // only from 80 beats a minute upwards, so that the result stays at 40 or more.
        if (std::min(evens, odds) < AlternateMax * std::max(evens, odds)
            && isTempoInRange(tempo / 2)) {
            // The stronger set is kept, whichever beat it starts on; a tie cannot get here.
            for (size_t i = evens >= odds ? 0 : 1; i < beats.size(); i += 2)
                next.push_back(beats[i]);
        } else if (midpoints > MidpointMin * all && isTempoInRange(tempo * 2)) {
            // N beats become 2N - 1: nothing is added after the last, which has no following beat
            // to be midway to.
            for (size_t i = 0; i < beats.size(); ++i) {
                next.push_back(beats[i]);
                if (i + 1 < beats.size())
                    next.push_back((beats[i] + beats[i + 1]) / 2);
            }
        } else {
            break;
        }
        beats = std::move(next);
    }
    return beats;
}

std::vector<double> fittedToEnds(const std::vector<double> &curve, std::vector<double> beats)
{
    if (beats.size() < 4)
        return beats;
    std::vector<double> strengths;
    for (const double b : beats)
        strengths.push_back(strengthAt(curve, b));
    std::nth_element(strengths.begin(), strengths.begin() + long(strengths.size() / 2),
                     strengths.end());
    const double median = strengths[strengths.size() / 2];
    // Taken from all the beats before trimming, so the threshold for adding beats does not depend
    // on how many are dropped.
    const double strong = median / 2;

    // The ends trimmed first, on onsets measured against their surroundings.
    auto onsetOf = [&](size_t i) {
        // The last beat has no following interval and borrows the one before it.
        const double period =
            i + 1 < beats.size() ? beats[i + 1] - beats[i] : beats[i] - beats[i - 1];
        return onsetAt(curve, beats[i], period);
    };
    std::vector<double> onsets;
    for (size_t i = 0; i < beats.size(); ++i)
        onsets.push_back(onsetOf(i));
    // Sorted apart, because trimming needs the onsets in the order of the beats.
    std::vector<double> sorted = onsets;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    // A median onset of 8 makes anything under 2 weak. With a median of 0 nothing is below it, and
    // nothing is trimmed.
    const double weak = WeakMax * sorted[sorted.size() / 2];
    size_t first = 0, end = beats.size();
    // Trimming stops at the first beat that is not weak, so weak beats inside the music stay. At
    // least four beats remain, which the extension below relies on when it reads two at each end.
    while (end - first > 4 && onsets[first] < weak)
        ++first;
    while (end - first > 4 && onsets[end - 1] < weak)
        --end;
    beats = std::vector<double>(beats.begin() + long(first), beats.begin() + long(end));

    // The hop of the strongest onset within a tenth of a period of where, if strong enough.
    auto onsetNear = [&](double where, double period) -> long {
        // Rounding inwards keeps the hops within the tenth: around 100.5 with a period of 43, hops
        // 97 to 104 are searched. The result is -1 when none is strong enough, or when the range
        // lies off the curve.
        const long from = std::max(0L, long(std::ceil(where - period / 10)));
        const long to = std::min(long(curve.size()) - 1, long(std::floor(where + period / 10)));
        long best = -1;
        for (long i = from; i <= to; ++i)
            if (curve[size_t(i)] >= strong && (best < 0 || curve[size_t(i)] > curve[size_t(best)]))
                best = i;
        return best;
    };
    for (;;) {
        // Measured again after each added beat, so the search follows the tempo as it drifts
        // towards the start.
        const double period = beats[1] - beats[0];
        const long at = onsetNear(beats[0] - period, period);
        // An added beat must lie clearly before the first one. This keeps the beats ascending and
        // makes the loop end.
        if (at < 0 || double(at) >= beats[0] - period / 2)
            break;
        beats.insert(beats.begin(), double(at));
    }
    for (;;) {
        // The same search forwards, with the period taken from the last two beats and the new beat
        // required to lie clearly after them.
        const double last = beats.back();
        const double period = last - beats[beats.size() - 2];
        const long at = onsetNear(last + period, period);
        if (at < 0 || double(at) <= last + period / 2)
            break;
        beats.push_back(double(at));
    }
    return beats;
}

double downbeatContrast(const std::vector<double> &sd, int metre, int downbeatPhase)
{
    std::vector<double> sum(size_t(metre), 0.0);
    std::vector<int> count(size_t(metre), 0);
    for (size_t i = 0; i < sd.size(); ++i) {
        // The shift by one matches sd to its beats: in a metre of 4, sd[3] belongs to beat 4, at
        // phase 0. Beat 0 has no value.
        sum[(i + 1) % size_t(metre)] += sd[i];
        ++count[(i + 1) % size_t(metre)];
    }
    double at = 0, others = 0;
    for (int p = 0; p < metre; ++p) {
        // A phase that no beat falls on counts as 0 instead of dividing by zero.
        const double mean = count[size_t(p)] ? sum[size_t(p)] / count[size_t(p)] : 0;
        if (p == downbeatPhase)
            at = mean;
        else
            others += mean / (metre - 1);
    }
    // Phase means of 6, 2, 1 and 3 with the downbeat on the first give 6 / 2 = 3. When the other
    // phases hold nothing the ratio has no meaning, and 0 ranks it below any real contrast.
    return others > 0 ? at / others : 0;
}

} // namespace Beats::Pulse
