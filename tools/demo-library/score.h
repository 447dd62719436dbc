// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// The sound of a note: a melody instrument, the chords or the bass.
enum class Voice { Piano, Accordion, Bandoneon, Clarinet, Chord, Bass };

// One note, in beats from the beginning of the music.
struct Note
{
    double beat = 0;
    double length = 1;
    int midi = 60;
    double velocity = 1;
    Voice voice = Voice::Piano;
    double pan = 0; // -1 left .. 1 right
};

// The accompaniment of each dance: where the bass and the chords fall in a bar.
enum class Dance { Waltz, Tango, Milonga, Polka };

// A tune written as text. The melody is a run of notes such as "e5:2 c#5 r:0.5" (name, an
// optional sharp, the octave, then the length in beats, 1 when left out; "r" is a rest; "|" marks
// bars for the reader and is skipped). The chords give one symbol per bar: a root, an optional
// sharp, then "m" for minor or "7" for a dominant seventh ("Am", "E7", "A#").
struct Tune
{
    const char *melody;
    const char *chords;
    Dance dance;
    int beatsPerBar;
    Voice lead;
};

struct Arrangement
{
    std::vector<Note> notes;
    double beats = 0;
};

// The melody and its accompaniment.
Arrangement arrange(const Tune &tune);
