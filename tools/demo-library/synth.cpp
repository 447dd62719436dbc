// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Adds up notes from sine partials into an interleaved stereo buffer. render sizes the buffer from
// the length of the arrangement, lets addNote mix each note into it, and only then scales and
// fades the whole, since the peak is unknown until the last note is in. The partials are read from
// a table holding one full sine period, filled once on first use.
constexpr int TableSize = 8192;

const std::array<float, TableSize> &sineTable()
{
    static const std::array<float, TableSize> table = [] {
        std::array<float, TableSize> t{};
        for (int i = 0; i < TableSize; ++i)
            t[size_t(i)] = float(std::sin(2 * std::numbers::pi * i / TableSize));
        return t;
    }();
    return table;
}

struct Timbre
{
    std::array<double, 6> harmonics; // amplitude of partials 1..6
    double attack; // seconds
    double decay; // per second, 0 for a held note
    double release; // seconds after the note's end
    double gain;
    double detune; // a second reed this many cents sharp, 0 for none
};

// Each voice is a row in the order of the fields of Timbre. Attack and release are divisors in
// addNote, so a new voice needs both above zero.
Timbre timbre(Voice voice)
{
    switch (voice) {
    case Voice::Piano:
        return {{1, 0.45, 0.2, 0.12, 0.05, 0.03}, 0.004, 2.2, 0.25, 0.55, 0};
    case Voice::Accordion:
        return {{1, 0.7, 0.5, 0.35, 0.25, 0.15}, 0.03, 0, 0.08, 0.32, 9};
    case Voice::Bandoneon:
        return {{1, 0.5, 0.45, 0.2, 0.18, 0.08}, 0.05, 0.3, 0.12, 0.38, 4};
    case Voice::Clarinet:
        return {{1, 0.05, 0.55, 0.04, 0.3, 0.02}, 0.02, 0, 0.06, 0.4, 0};
    case Voice::Chord:
        return {{1, 0.35, 0.12, 0.05, 0, 0}, 0.005, 5, 0.08, 0.16, 0};
    case Voice::Bass:
        return {{1, 0.6, 0.15, 0.05, 0, 0}, 0.005, 3, 0.08, 0.5, 0};
    }
    return {};
}

void addNote(const Note &note, double bpm, int rate, std::vector<float> &out)
{
    const Timbre t = timbre(note.voice);
    const auto &table = sineTable();
    const double secondsPerBeat = 60.0 / bpm;
    const double held = note.length * secondsPerBeat;
    const int64_t first = int64_t(note.beat * secondsPerBeat * rate);
    // The release sounds after the note's end and may overlap the next note.
    const int64_t frames = int64_t((held + t.release) * rate);
    const int64_t total = int64_t(out.size() / 2);
    // MIDI note 69 is 440 Hz and 12 steps double it: note 57 gives 220 Hz.
    const double frequency = 440.0 * std::pow(2.0, (note.midi - 69) / 12.0);
    // Maps pan -1..1 to 0..90 degrees. Cosine and sine keep the summed power constant: the centre
    // gives about 0.707 on both sides.
    const double angle = (note.pan + 1) * std::numbers::pi / 4;
    const double left = std::cos(angle), right = std::sin(angle);
    const double reeds = t.detune > 0 ? 2 : 1;
    // 9 cents turn 440 Hz into about 442.3 Hz, heard as a slow beating between the reeds.
    const double detuned = frequency * std::pow(2.0, t.detune / 1200);

    for (int64_t i = 0; i < frames && first + i < total; ++i) {
        const double s = double(i) / rate;
        // A linear rise over the attack times an exponential fall; a decay of 0 leaves the factor
        // at 1.
        double envelope = std::min(1.0, s / t.attack) * std::exp(-t.decay * s);
        if (s > held)
            envelope *= std::max(0.0, 1 - (s - held) / t.release);
        double value = 0;
        for (int h = 0; h < 6; ++h) {
            // Partials above half the sample rate would fold back as false tones.
            if (t.harmonics[size_t(h)] == 0 || frequency * (h + 1) > rate / 2.0)
                continue;
            // Phase in table steps, wrapped to one period.
            double sum = table[size_t(int64_t(frequency * (h + 1) * s * TableSize) % TableSize)];
            if (t.detune > 0)
                sum += table[size_t(int64_t(detuned * (h + 1) * s * TableSize) % TableSize)];
            value += t.harmonics[size_t(h)] * sum / reeds;
        }
        value *= envelope * t.gain * note.velocity;
        out[size_t(2 * (first + i))] += float(value * left);
        out[size_t(2 * (first + i) + 1)] += float(value * right);
    }
}

} // namespace

std::vector<float> render(const Arrangement &arrangement, double bpm, int rate)
{
    // The extra second leaves room for releases, at most 0.25 seconds, and for the closing fade.
    const double seconds = arrangement.beats * 60.0 / bpm + 1.0;
    const int64_t frames = int64_t(seconds * rate);
    std::vector<float> out(size_t(2 * frames), 0.0f);
    for (const Note &note : arrangement.notes)
        addNote(note, bpm, rate, out);

    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::abs(v));
    // Brings the loudest sample to 0.7; pure silence keeps a factor of 1 and avoids dividing by
    // zero.
    const float scale = peak > 0 ? 0.7f / peak : 1.0f;
    const int64_t fade = rate / 2;
    for (int64_t i = 0; i < frames; ++i) {
        // Full level until the last half second, then a straight line down to nearly 0.
        const float f = i < frames - fade ? 1.0f : float(frames - i) / float(fade);
        out[size_t(2 * i)] *= scale * f;
        out[size_t(2 * i + 1)] *= scale * f;
    }
    return out;
}
