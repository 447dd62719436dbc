// SPDX-License-Identifier: GPL-3.0-or-later
#include "rhythm.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Synthesises test signals whose beat times are known, writes them as WAV and scores found beats
// against the true ones. makeRhythm lays out the beat times first, then mixes every sound into one
// buffer at those times, and scales the peak last. The add functions only add to the buffer and
// stop at its end, so sounds may overlap and run past it. Random values come from a generator with
// fixed seeds, which makes each signal repeatable as long as the order of draws stays the same.
constexpr double Pi = 3.14159265358979323846;

// A fixed sequence of pseudo-random numbers, the same on every run.
class Noise
{
public:
    explicit Noise(uint32_t seed)
        : m_state(seed)
    {
    }
    // -1..1
    double next()
    {
        // The unsigned state wraps at 2^32 by design. The next line drops the low 8 bits, the
        // least random ones of such a generator, leaving 24 bits: 0 gives -1 and 2^23 gives 0,
        // with 1 never quite reached.
        m_state = m_state * 1664525u + 1013904223u;
        return double(m_state >> 8) / double(1u << 23) - 1.0;
    }
    // lo..hi
    double between(double lo, double hi) { return lo + (hi - lo) * (next() + 1) / 2; }

private:
    uint32_t m_state;
};

// Adds a sine of frequency f, gain a, decaying with time constant tau (seconds) after a short
// attack, from frame start for length frames. A rotating phasor avoids a sine per sample.
void addPartial(std::vector<float> &out, int rate, int64_t start, int64_t length, double f,
                double a, double tau, double attack = 0.002)
{
    // A partial at or above half the sample rate would fold back as a false lower tone, so it is
    // left out.
    if (f >= rate / 2.0)
        return;
    const double w = 2 * Pi * f / rate;
    const double cw = std::cos(w), sw = std::sin(w);
    // The factor per frame: after tau * rate frames the envelope has fallen to a / e.
    const double fall = std::exp(-1.0 / (tau * rate));
    double re = 1, im = 0, env = a;
    const int64_t attackFrames = std::max<int64_t>(1, int64_t(attack * rate));
    const int64_t end = std::min<int64_t>(int64_t(out.size()), start + length);
    for (int64_t i = start, k = 0; i < end; ++i, ++k) {
        const double rise = k < attackFrames ? double(k) / attackFrames : 1.0;
        out[size_t(i)] += float(env * rise * im);
        // The new real part waits in r because the next line still needs the old re.
        const double r = re * cw - im * sw;
        im = re * sw + im * cw;
        re = r;
        env *= fall;
    }
}

// A harmonic tone: partials 1..n with a slight stretch, the higher ones dying sooner (a piano
// string, roughly).
void addTone(std::vector<float> &out, int rate, int64_t start, double seconds, double f, double a,
             double tau, int partials)
{
    const int64_t length = int64_t(seconds * rate);
    for (int n = 1; n <= partials; ++n) {
        // For n = 8 the stretch is sqrt(1.0256), about 1.3 % sharp; the gain is about a / 12 and
        // the decay time tau / 4.5.
        const double fn = n * f * std::sqrt(1 + 0.0004 * n * n);
        addPartial(out, rate, start, length, fn, a / std::pow(n, 1.2), tau / (1 + 0.5 * (n - 1)));
    }
}

// A kick drum: a sine falling from about 140 Hz to 50 Hz.
void addKick(std::vector<float> &out, int rate, int64_t start, double a)
{
    const int64_t length = int64_t(0.35 * rate);
    const int64_t end = std::min<int64_t>(int64_t(out.size()), start + length);
    double phase = 0;
    for (int64_t i = start, k = 0; i < end; ++i, ++k) {
        const double t = double(k) / rate;
        // The phase is summed frame by frame because the frequency changes; computing it as
        // frequency times time would bend the pitch wrongly.
        phase += 2 * Pi * (50 + 90 * std::exp(-t / 0.03)) / rate;
        out[size_t(i)] += float(a * std::exp(-t / 0.12) * std::sin(phase));
    }
}

// A closed hat: high-passed noise that dies in a few tens of milliseconds.
void addHat(std::vector<float> &out, int rate, int64_t start, double a, Noise &noise)
{
    const int64_t length = int64_t(0.12 * rate);
    const int64_t end = std::min<int64_t>(int64_t(out.size()), start + length);
    double previous = 0;
    for (int64_t i = start, k = 0; i < end; ++i, ++k) {
        const double n = noise.next();
        // The difference of neighbouring noise values weakens the low frequencies, and halving it
        // keeps it within -1..1. The generator is shared, so one hat more or less changes the
        // noise of every later one.
        out[size_t(i)] += float(a * std::exp(-double(k) / (0.02 * rate)) * (n - previous) / 2);
        previous = n;
    }
}

// A held chord note: a soft attack, steady, a short release at the end.
void addPad(std::vector<float> &out, int rate, int64_t start, int64_t length, double f, double a)
{
    const int64_t end = std::min<int64_t>(int64_t(out.size()), start + length);
    const double attack = 0.02 * rate, release = 0.03 * rate;
    for (int64_t i = start, k = 0; i < end; ++i, ++k) {
        const double t = double(k) / rate;
        // The smallest of the three wins: rise, steady level or release. The release counts back
        // from the clipped end, so a note cut off by the buffer still fades out. At 44100 Hz the
        // rise takes 882 frames and the release 1323.
        const double env = std::min({1.0, k / attack, (end - i) / release});
        const double v = std::sin(2 * Pi * f * t) + 0.3 * std::sin(4 * Pi * f * t);
        out[size_t(i)] += float(a * env * v);
    }
}

double midiHz(int note)
{
    // Note 69 is 440 Hz and 12 notes are an octave, so 57 gives 220 Hz.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Four bars of harmony, round and round: C, A minor, F, G. Roots as MIDI notes, then the triad.
constexpr int Progression[4][4] = {
    {36, 60, 64, 67}, {45, 57, 60, 64}, {41, 53, 57, 60}, {43, 55, 59, 62}};

void normalise(std::vector<float> &samples, double peak)
{
    float top = 0;
    for (float v : samples)
        top = std::max(top, std::abs(v));
    // Silence is left alone, which also avoids dividing by zero.
    if (top > 0)
        for (float &v : samples)
            v = float(v * peak / top);
}

} // namespace

Rhythm makeRhythm(const RhythmSpec &spec)
{
    Rhythm r;
    // Seconds per beat: 120 bpm gives 0.5.
    const double period = 60.0 / spec.bpm;
    const int count = spec.bars * spec.beatsPerBar;
    double t = spec.leadIn;
    for (int k = 0; k < count; ++k) {
        // Counts from 1 within the bar: with 3 beats per bar, k = 4 gives 2.
        r.beats.push_back({t, k % spec.beatsPerBar + 1});
        // A sway over four bars of four: slower, then faster, by at most the rubato.
        t += period * (1 + spec.rubato * std::sin(2 * Pi * k / 16.0));
    }
    // Music ends on a downbeat: a closing chord where the next bar would begin.
    const double end = t;
    // Also the end mark of the last beat: beatEnd(count - 1) reads this entry.
    r.beats.push_back({end, 1});
    // The 1.5 s leave room for the closing tones, which last just as long.
    r.seconds = end + 1.5;
    const int rate = spec.rate;
    r.samples.assign(size_t(r.seconds * rate), 0.0f);
    Noise noise(12345);

    auto frameOf = [&](double seconds) { return int64_t(std::llround(seconds * rate)); };
    // Measured between the stored beats, so lengths follow the rubato. It holds only while r.beats
    // has one entry per beat.
    auto beatEnd = [&](int k) { return r.beats[size_t(k + 1)].time; };

    for (int k = 0; k < count; ++k) {
        const RhythmBeat &b = r.beats[size_t(k)];
        const int bar = k / spec.beatsPerBar;
        const int *chord = Progression[bar % 4];
        const int64_t at = frameOf(b.time);
        const double length = beatEnd(k) - b.time;
        if (spec.voice == RhythmSpec::Drums) {
            if (b.inBar == 1) {
                addKick(r.samples, rate, at, 0.8);
                // With 4 beats per bar, bar 1 ends with beat 7, whose end is the time of beat 8.
                // The bar's length thus comes from its real, swayed beats.
                const int lastBeat = std::min(count, (bar + 1) * spec.beatsPerBar) - 1;
                const int64_t barLength = frameOf(beatEnd(lastBeat)) - at;
                addTone(r.samples, rate, at, barLength / double(rate), midiHz(chord[0] + 12), 0.3,
                        0.5, 3);
                for (int n = 1; n < 4; ++n)
                    addPad(r.samples, rate, at, barLength, midiHz(chord[n]), 0.05);
            }
            for (int s = 0; s < spec.subdivisions; ++s) {
                // Hats divide the beat evenly: a beat of 0.5 s with 2 subdivisions has them at 0
                // and 0.25 s, the first one louder.
                const double ts = b.time + s * length / spec.subdivisions;
                addHat(r.samples, rate, frameOf(ts), s == 0 ? 0.5 : 0.25, noise);
            }
        } else {
            if (b.inBar == 1) {
                addTone(r.samples, rate, at, 2.5, midiHz(chord[0]), 0.45, 1.2, 8);
                // The upper note steps through the triad every 3 bars while the chords go round
                // every 4, so the pairing repeats only after 12 bars.
                addTone(r.samples, rate, at, 1.5, midiHz(chord[1 + bar % 3] + 12), 0.2, 0.7, 6);
            } else {
                for (int n = 1; n < 4; ++n)
                    addTone(r.samples, rate, at, 1.0, midiHz(chord[n]), 0.12, 0.35, 6);
            }
        }
    }
    // The chord the next bar would have: 8 bars close on index 0, 6 bars on index 2.
    const int *last = Progression[spec.bars % 4];
    const int64_t at = frameOf(end);
    if (spec.voice == RhythmSpec::Drums) {
        addKick(r.samples, rate, at, 0.8);
        addHat(r.samples, rate, at, 0.5, noise);
    }
    addTone(r.samples, rate, at, 1.5, midiHz(last[0]), 0.45, 0.8, 8);
    for (int n = 1; n < 4; ++n)
        addTone(r.samples, rate, at, 1.5, midiHz(last[n]), 0.12, 0.6, 6);
    normalise(r.samples, 0.8);
    // Done after the mixing, which needs one entry per beat. With 4 beats and 2 subdivisions, beat
    // 3 becomes counts 5 and 6, and the closing downbeat stays 1.
    if (spec.countSubdivisions) {
        std::vector<RhythmBeat> counted;
        for (int k = 0; k < count; ++k) {
            const double length = beatEnd(k) - r.beats[size_t(k)].time;
            for (int s = 0; s < spec.subdivisions; ++s)
                counted.push_back({r.beats[size_t(k)].time + s * length / spec.subdivisions,
                                   (r.beats[size_t(k)].inBar - 1) * spec.subdivisions + s + 1});
        }
        counted.push_back(r.beats.back());
        r.beats = std::move(counted);
    }
    return r;
}

// Writes the one signal into both channels of a 16-bit WAV file. False when opening, a write or
// closing fails.
bool writeMono(const QByteArray &path, const std::vector<float> &samples, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(path.constData(), SFM_WRITE, &info);
    if (!f)
        return false;
    std::vector<float> block;
    const size_t chunk = 4096;
    bool ok = true;
    for (size_t start = 0; ok && start < samples.size(); start += chunk) {
        const size_t n = std::min(chunk, samples.size() - start);
        block.resize(2 * n);
        for (size_t i = 0; i < n; ++i)
            block[2 * i] = block[2 * i + 1] = samples[start + i];
        // The count is in frames: n frames take 2 * n floats from the block. 10000 samples go out
        // as 4096, 4096 and 1808 frames.
        ok = sf_writef_float(f, block.data(), sf_count_t(n)) == sf_count_t(n);
    }
    // sf_close stands first so that the file is closed even after a failed write.
    return sf_close(f) == 0 && ok;
}

bool writeRhythm(const QByteArray &path, const RhythmSpec &spec, const Rhythm &rhythm)
{
    // The rate comes from spec, so it must be the one the rhythm was made with.
    return writeMono(path, rhythm.samples, spec.rate);
}

// Strings together syllables of random length, loudness and pitch with uneven gaps, so there is no
// steady beat. Each starts after the last has ended, by at least 0.02 s.
std::vector<float> speechLikeNoise(double seconds, int rate)
{
    std::vector<float> out(size_t(seconds * rate), 0.0f);
    Noise noise(777);
    double t = 0.1;
    while (t < seconds) {
        const double length = noise.between(0.08, 0.3);
        const int64_t start = int64_t(t * rate), frames = int64_t(length * rate);
        const double loud = noise.between(0.2, 1.0);
        // A voiced buzz gliding in pitch, and breath noise through a resonance at a formant.
        const double pitch = noise.between(100, 220), glide = noise.between(-0.3, 0.3);
        const double formant = noise.between(300, 2500);
        // A two-pole resonator: theta places its peak at the formant, and the radius rr must stay
        // below 1 or the output would grow without limit.
        const double rr = 0.97, theta = 2 * Pi * formant / rate;
        const double c1 = 2 * rr * std::cos(theta), c2 = -rr * rr;
        double y1 = 0, y2 = 0, phase = 0;
        const int64_t end = std::min<int64_t>(int64_t(out.size()), start + frames);
        for (int64_t i = start, k = 0; i < end; ++i, ++k) {
            const double u = double(k) / frames;
            // Half a sine over the syllable, zero at its start and near zero at its end, which
            // avoids clicks.
            const double env = loud * std::sin(Pi * u);
            phase += 2 * Pi * pitch * (1 + glide * u) / rate;
            const double buzz =
                std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase);
            const double y = noise.next() + c1 * y1 + c2 * y2;
            y2 = y1;
            y1 = y;
            out[size_t(i)] += float(env * (0.3 * buzz + 0.05 * y));
        }
        // About 15 % of the gaps are long pauses.
        t += length
            + (noise.between(0, 1) < 0.15 ? noise.between(0.3, 0.8) : noise.between(0.02, 0.15));
    }
    normalise(out, 0.7);
    return out;
}

// Two harmonic voices at 110 and 165 Hz, a fifth apart, with slight vibrato and a slow swell
// between half and full level every 7 s. After the fade-in of 0.5 s no note starts, so there is no
// beat to find.
std::vector<float> drone(double seconds, int rate)
{
    std::vector<float> out(size_t(seconds * rate), 0.0f);
    double p1 = 0, p2 = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        const double vibrato = 1 + 0.003 * std::sin(2 * Pi * 5.5 * t);
        p1 += 2 * Pi * 110 * vibrato / rate;
        p2 += 2 * Pi * 165 * vibrato / rate;
        const double swell = 0.75 + 0.25 * std::sin(2 * Pi * t / 7.0);
        double v = 0;
        for (int n = 1; n <= 5; ++n)
            v += (std::sin(n * p1) + 0.7 * std::sin(n * p2)) / n;
        out[i] = float(0.15 * swell * v * std::min(1.0, t / 0.5));
    }
    normalise(out, 0.6);
    return out;
}

// The harmonic mean of precision and recall, from 0 to 1. Truth 1, 2, 3 against found 1.02, 2.5,
// 3.01 with window 0.07 has 2 hits, so precision, recall and result are all 2/3.
double beatFMeasure(const std::vector<double> &truth, const std::vector<double> &found,
                    double window)
{
    if (truth.empty() || found.empty())
        return 0;
    // Both ascending, the window narrower than half a beat: matching in order is the best match.
    size_t i = 0, j = 0, hits = 0;
    while (i < truth.size() && j < found.size()) {
        // Both sides move on, so a second detection of the same beat finds no partner and lowers
        // precision.
        if (std::abs(truth[i] - found[j]) <= window) {
            ++hits;
            ++i;
            ++j;
        } else if (found[j] < truth[i]) {
            ++j;
        } else {
            ++i;
        }
    }
    const double precision = double(hits) / found.size();
    const double recall = double(hits) / truth.size();
    // Without hits precision and recall are both 0, and the formula would divide 0 by 0.
    return hits ? 2 * precision * recall / (precision + recall) : 0;
}
