// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>
#include <QString>

#include <cstdint>
#include <vector>

// A count-in before the music: "cinq, six, sept, huit" spoken in French, one word on each beat,
// or a click on each beat, rendered as samples to be played in the music's own stream.
//
// Beat k (0-based) begins at frame round(k × period × rate) of the buffer, and the buffer is
// round(N × period × rate) frames long, so that the music's first frame comes right after it:
// the music starts at buffer start + N × period, one beat after the last word's onset. The
// period is the music's beat at the live tempo, in seconds.
namespace CountIn {

enum class Voice {
    Words, // French numbers, spoken by espeak-ng
    Clicks, // a click on each beat, the first one higher
};

inline constexpr int MaxBeats = 8;
// 400 BPM to 20 BPM: the beat range at any live tempo of a music of 40..240 BPM.
inline constexpr double MinPeriodS = 0.15;
inline constexpr double MaxPeriodS = 3.0;
inline constexpr int MinRate = 8000;
inline constexpr int MaxRate = 192000;
inline constexpr int MaxChannels = 32;

struct Request
{
    int beats = 4; // 1..MaxBeats
    double periodS = 0.5;
    int rate = 48000;
    int channels = 2;
    Voice voice = Voice::Words;
};

struct Rendering
{
    std::vector<float> samples; // interleaved, frames × channels, every channel the same
    std::vector<int64_t> onsets; // each beat's first frame: round(k × period × rate)
    int64_t frames = 0; // round(beats × period × rate): where the music begins
    QString error; // in French, when nothing was rendered

    bool ok() const { return error.isEmpty(); }
};

// The words of a count-in of beats beats: the last ones of "un" … "huit" (4: "cinq", "six",
// "sept", "huit"; 8: all of them); empty outside 1..MaxBeats.
QByteArrayList countWords(int beats);

// Renders a count-in. Each sound begins on its beat frame: a word with espeak-ng's leading
// silence taken away (its first sample above -46 dBFS, the word peaking at -6 dBFS), a click
// on its first sample. A sound is cut with a short fade where it would come within
// min(80 ms, a quarter of the period) of the next beat (or the music), so that every beat begins
// after silence. Words are spoken faster at short periods so that they fit, and kept once made
// (by word, speed and rate), so that the next GO at that tempo costs no speech. Safe from any
// thread; words are spoken for one caller at a time (speech.h). A request out of range (also
// one of more than 2^25 samples in all), or speech that cannot be had, gives a French error and
// no samples.
Rendering render(const Request &request);

// Makes the words of request ahead and keeps them as render() does, so that render(request)
// costs no speech: for a thread in the background, before the GO that needs them. Nothing for
// clicks. A word being made for one caller is not made again for another: render() meanwhile
// waits for it, then takes it. The French error when speech cannot be had, else empty.
QString prepare(const Request &request);
// Whether render(request) would find every word it needs already made (always for clicks,
// never for a request out of range).
bool isPrepared(const Request &request);

} // namespace CountIn
