// SPDX-License-Identifier: GPL-3.0-or-later
#include "score.h"

#include <QByteArray>
#include <QByteArrayList>

namespace {

// Semitones of a note name above C, -1 for an unknown name.
int pitchClass(char name)
{
    switch (name) {
    case 'c':
    case 'C':
        return 0;
    case 'd':
    case 'D':
        return 2;
    case 'e':
    case 'E':
        return 4;
    case 'f':
    case 'F':
        return 5;
    case 'g':
    case 'G':
        return 7;
    case 'a':
    case 'A':
        return 9;
    case 'b':
    case 'B':
        return 11;
    default:
        return -1;
    }
}

// Splits on blanks for melody and chords alike, dropping bar marks and the empty pieces that
// doubled blanks leave. The number of pieces left of a chord line is the number of bars.
QByteArrayList tokens(const char *text)
{
    QByteArrayList out;
    for (const QByteArray &t : QByteArray(text).split(' '))
        if (!t.isEmpty() && t != "|")
            out << t;
    return out;
}

// Walks the melody with a running beat: a note starts where the lengths before it end, whatever
// the bar marks say.
void addMelody(const Tune &tune, Arrangement &a)
{
    double beat = 0;
    for (const QByteArray &token : tokens(tune.melody)) {
        const qsizetype colon = token.indexOf(':');
        const QByteArray name = colon < 0 ? token : token.left(colon);
        const double length = colon < 0 ? 1.0 : token.mid(colon + 1).toDouble();
        if (name != "r") {
            const bool sharp = name.size() > 2 && name.at(1) == '#';
            // The octave is the last character, a single digit.
            const int octave = name.back() - '0';
            // Octave 4 begins at 60 for C, so "a4" is 12 * 5 + 9 = 69 and "g#4" is 12 * 5 + 7 + 1
            // = 68.
            const int midi = 12 * (octave + 1) + pitchClass(name.at(0)) + (sharp ? 1 : 0);
            // Sounds for 95% of its length, which separates repeated notes; the beat below still
            // advances by the full length.
            a.notes.push_back({beat, length * 0.95, midi, 0.9, tune.lead, -0.25});
        }
        // Outside the condition, because a rest takes up time as well.
        beat += length;
    }
    a.beats = beat;
}

// Chord tones above the root, in semitones.
std::vector<int> chordTones(const QByteArray &symbol, int &root)
{
    const bool sharp = symbol.size() > 1 && symbol.at(1) == '#';
    root = pitchClass(symbol.at(0)) + (sharp ? 1 : 0);
    // What follows the root and its sharp: "m" for "Am", "7" for "E7", nothing for "G". Anything
    // but "m" and "7" ends as a major triad.
    const QByteArray quality = symbol.mid(sharp ? 2 : 1);
    if (quality == "m")
        return {0, 3, 7};
    if (quality == "7")
        return {0, 4, 7, 10};
    return {0, 4, 7};
}

void addChord(Arrangement &a, double beat, double length, int root, const std::vector<int> &tones,
              double velocity)
{
    // Voiced between F3 and E4 so that the chords stay below the melody.
    for (int t : tones) {
        // Folds each tone into 48..59, then lifts those below 53 by an octave, giving 53..64. For
        // "Am" (root 9) the tones 0, 3, 7 become 57, 60 and 64.
        int midi = 48 + (root + t) % 12;
        if (midi < 53)
            midi += 12;
        a.notes.push_back({beat, length, midi, velocity, Voice::Chord, 0.35});
    }
}

// Folded into the octave 36..47, so a fifth may land below its root: for A the root is 45 and the
// fifth (9 + 7) % 12 + 36 = 40.
void addBass(Arrangement &a, double beat, double length, int root, int interval)
{
    a.notes.push_back({beat, length, 36 + (root + interval) % 12, 1.0, Voice::Bass, 0});
}

void addAccompaniment(const Tune &tune, Arrangement &a)
{
    const QByteArrayList chords = tokens(tune.chords);
    for (qsizetype bar = 0; bar < chords.size(); ++bar) {
        int root = 0;
        const std::vector<int> tones = chordTones(chords.at(bar), root);
        const double start = double(bar * tune.beatsPerBar);
        const bool last = bar == chords.size() - 1;
        // The closing bar holds root and chord for its whole length in place of the dance pattern,
        // which gives the tune an ending.
        if (last) {
            addBass(a, start, tune.beatsPerBar, root, 0);
            addChord(a, start, tune.beatsPerBar, root, tones, 0.5);
            continue;
        }
        switch (tune.dance) {
        case Dance::Waltz: // bass on one, chords on two and three
            addBass(a, start, 0.9, root, 0);
            addChord(a, start + 1, 0.6, root, tones, 0.45);
            addChord(a, start + 2, 0.6, root, tones, 0.4);
            break;
        case Dance::Tango: // four marked beats, the chord on one and three
            // Beats one and three take the root, two and four the fifth above it, 7 semitones.
            for (int b = 0; b < 4; ++b)
                addBass(a, start + b, 0.4, root, b % 2 ? 7 : 0);
            addChord(a, start, 0.35, root, tones, 0.5);
            addChord(a, start + 2, 0.35, root, tones, 0.45);
            break;
        case Dance::Milonga: // the habanera rhythm: dotted eighth, sixteenth, two eighths
            addBass(a, start, 0.7, root, 0);
            addBass(a, start + 0.75, 0.25, root, 0);
            addBass(a, start + 1, 0.45, root, 7);
            addChord(a, start + 1, 0.45, root, tones, 0.4);
            addBass(a, start + 1.5, 0.45, root, 7);
            break;
        case Dance::Polka: // bass on the beats, chords on the off-beats
            addBass(a, start, 0.45, root, 0);
            addChord(a, start + 0.5, 0.3, root, tones, 0.45);
            addBass(a, start + 1, 0.45, root, 7);
            addChord(a, start + 1.5, 0.3, root, tones, 0.45);
            break;
        }
    }
}

} // namespace

// Notes come out grouped by part, not sorted by time; the renderer adds them up, so their order
// does not matter.
Arrangement arrange(const Tune &tune)
{
    Arrangement a;
    addMelody(tune, a);
    addAccompaniment(tune, a);
    // The longer of melody and accompaniment sets the length, so that neither is cut off: 6 chords
    // in a waltz make at least 18 beats.
    const double bars = double(tokens(tune.chords).size() * tune.beatsPerBar);
    if (bars > a.beats)
        a.beats = bars;
    return a;
}
