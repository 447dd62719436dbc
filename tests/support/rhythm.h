// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Synthetic music with a known beat, for judging a beat tracker: drums with accents (a kick on
// the first beat, hats on every beat or every eighth, a bass and a chord that change with each
// bar) or a piano-like waltz (a bass note on one, a chord on two and three, each a decaying
// harmonic tone). Every beat's time and place in the bar is known exactly.
struct RhythmSpec
{
    enum Voice { Drums, PianoWaltz };

    QString name;
    Voice voice = Drums;
    double bpm = 120; // of the counted beat (the dotted quarter in 6/8)
    int beatsPerBar = 4; // counted beats a bar: 2 for 6/8
    int subdivisions = 1; // hats per counted beat: 3 for 6/8
    int bars = 16;
    double rubato = 0; // the beat period sways by this fraction either way (0.03: ±3 %)
    double leadIn = 0.25; // seconds before the first downbeat
    // The beats listed are the hats of a compound bar, each bar's beats numbered 1 to
    // beatsPerBar × subdivisions: a slow 6/8 counted in six.
    bool countSubdivisions = false;
    int rate = 44100;
};

struct RhythmBeat
{
    double time; // seconds
    int inBar; // 1 on the downbeat
};

struct Rhythm
{
    std::vector<float> samples; // mono, -1..1
    std::vector<RhythmBeat> beats;
    double seconds = 0;
};

Rhythm makeRhythm(const RhythmSpec &spec);

// The rhythm written as a 16-bit stereo WAV file.
bool writeRhythm(const QByteArray &path, const RhythmSpec &spec, const Rhythm &rhythm);

// Sounds without a beat: noise shaped like speech (syllables of irregular length and loudness,
// with pauses), a held drone, silence. Mono, -1..1.
std::vector<float> speechLikeNoise(double seconds, int rate);
std::vector<float> drone(double seconds, int rate);
bool writeMono(const QByteArray &path, const std::vector<float> &samples, int rate);

// How well found beats match the true ones (mir_eval's conventions): each true beat matches at
// most one found beat within the window, and the F-measure is 2PR / (P + R).
double beatFMeasure(const std::vector<double> &truth, const std::vector<double> &found,
                    double window = 0.070);
