// SPDX-License-Identifier: GPL-3.0-or-later
#include "countin.h"

#include "clicks.h"
#include "resample.h"
#include "speech.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace CountIn {

namespace {

// A spoken word peaks here, whatever its own level: each word as clear as the others.
constexpr float WordPeak = 0.5f;
// A word begins with its first sample above this (-46 dBFS, 40 dB under its peak).
constexpr float OnsetLevel = WordPeak * 0.01f;
constexpr double GapS = 0.08;
constexpr double FadeS = 0.01;
constexpr double FadeInS = 0.001;
// The longest word at the normal rate (espeak-ng's "quatre", about 0.33 s) fits a beat of this
// and more; a shorter beat speaks faster.
constexpr double NormalRatePeriodS = 0.45;
constexpr int MaxWordsPerMinute = 400;
constexpr double MaxSamples = 1 << 25;

QString outOfRange(const Request &r)
{
    if (r.beats < 1 || r.beats > MaxBeats)
        return QStringLiteral("Le décompte est de 1 à %1 temps, pas de %2.")
            .arg(MaxBeats)
            .arg(r.beats);
    if (!std::isfinite(r.periodS) || r.periodS < MinPeriodS || r.periodS > MaxPeriodS)
        return QStringLiteral("Le décompte est impossible à ce tempo : un temps doit durer de %1 à "
                              "%2 s.")
            .arg(MinPeriodS)
            .arg(MaxPeriodS);
    // The longest count-in at the highest rate on every channel would take 590 MB: a buffer is
    // kept under 2^25 samples (134 MB), far beyond any real output's (8 slow beats at 96 kHz in
    // 5.1 take 14 million).
    const double samples = r.beats * r.periodS * r.rate * r.channels;
    if (r.rate < MinRate || r.rate > MaxRate || r.channels < 1 || r.channels > MaxChannels
        || samples > MaxSamples)
        return QStringLiteral("Le décompte est impossible pour une sortie de %1 Hz et %2 canaux.")
            .arg(r.rate)
            .arg(r.channels);
    return QString();
}

int wordsPerMinute(double periodS)
{
    if (periodS >= NormalRatePeriodS)
        return NormalWordsPerMinute;
    return std::min(MaxWordsPerMinute,
                    int(std::lround(NormalWordsPerMinute * NormalRatePeriodS / periodS)));
}

// Words already made, by text, speed and rate: a GO with the count-in at the tempo of the one
// before costs no speech. Emptied when it holds many (a live tempo that keeps changing). Held
// while a word is looked up and, when missing, made: two callers never make the same word.
using WordKey = std::tuple<QByteArray, int, int>; // text, words per minute, rate
constexpr size_t MaxCachedWords = 64;
std::mutex cacheMutex;
std::map<WordKey, std::vector<float>> cachedWords;

// A word at rate, from its onset to its last sample above OnsetLevel, peaking at WordPeak.
QString makeWord(const QByteArray &text, int wpm, int rate, std::vector<float> &out)
{
    Speech speech;
    QString failure = speak(text, wpm, speech);
    if (!failure.isEmpty())
        return failure;
    failure = resample(speech.samples, speech.rate, rate, out);
    if (!failure.isEmpty())
        return QStringLiteral("Le décompte parlé est impossible : %1.").arg(failure);
    float peak = 0;
    for (const float s : out)
        peak = std::max(peak, std::abs(s));
    if (peak <= 0)
        return QStringLiteral("Le décompte parlé est impossible : espeak-ng n'a rien dit pour "
                              "« %1 ».")
            .arg(QString::fromUtf8(text));
    for (float &s : out)
        s *= WordPeak / peak;
    const auto loud = [](float s) { return std::abs(s) > OnsetLevel; };
    const auto first = std::find_if(out.begin(), out.end(), loud);
    const auto last = std::find_if(out.rbegin(), out.rend(), loud).base();
    out = std::vector<float>(first, last);
    // Ramps over the few samples where the word was cut from espeak-ng's silence, so that
    // neither end steps (a step, however small, is a click).
    const size_t in = std::min(out.size(), size_t(std::lround(FadeInS * rate)));
    for (size_t i = 0; i < in; ++i)
        out[i] *= float(i + 1) / float(in + 1);
    const size_t outFade = std::min(out.size(), size_t(std::lround(FadeS * rate)));
    for (size_t i = 0; i < outFade; ++i)
        out[out.size() - 1 - i] *= float(i) / float(outFade);
    return QString();
}

QString word(const QByteArray &text, int wpm, int rate, std::vector<float> &out)
{
    const WordKey key{text, wpm, rate};
    std::lock_guard lock(cacheMutex);
    const auto found = cachedWords.find(key);
    if (found != cachedWords.end()) {
        out = found->second;
        return QString();
    }
    const QString failure = makeWord(text, wpm, rate, out);
    if (failure.isEmpty()) {
        if (cachedWords.size() >= MaxCachedWords)
            cachedWords.clear();
        cachedWords.emplace(key, out);
    }
    return failure;
}

// Cuts sound to at most room samples, fading out its last FadeS where it is cut.
void fit(std::vector<float> &sound, int64_t room, int rate)
{
    room = std::max<int64_t>(room, 0);
    if (int64_t(sound.size()) <= room)
        return;
    sound.resize(size_t(room));
    const int64_t fade = std::min<int64_t>(room, std::lround(FadeS * rate));
    for (int64_t i = 0; i < fade; ++i)
        sound[size_t(room - 1 - i)] *= float(i) / float(fade);
}

} // namespace

QByteArrayList countWords(int beats)
{
    static const QByteArrayList all = {"un",   "deux", "trois", "quatre",
                                       "cinq", "six",  "sept",  "huit"};
    if (beats < 1 || beats > MaxBeats)
        return {};
    return all.mid(all.size() - beats);
}

Rendering render(const Request &request)
{
    Rendering r;
    r.error = outOfRange(request);
    if (!r.ok())
        return r;
    const int rate = request.rate;
    const auto frameOf = [&](int beat) {
        return int64_t(std::llround(beat * request.periodS * rate));
    };
    r.frames = frameOf(request.beats);
    for (int k = 0; k < request.beats; ++k)
        r.onsets.push_back(frameOf(k));
    const int64_t gap = std::lround(std::min(GapS, request.periodS / 4) * rate);

    std::vector<float> mono(size_t(r.frames), 0.0f);
    const QByteArrayList words = countWords(request.beats);
    const int wpm = wordsPerMinute(request.periodS);
    for (int k = 0; k < request.beats; ++k) {
        std::vector<float> sound;
        if (request.voice == Voice::Clicks) {
            sound = click(k == 0, rate);
        } else {
            const QString failure = word(words[k], wpm, rate, sound);
            if (!failure.isEmpty()) {
                Rendering failed;
                failed.error = failure;
                return failed;
            }
        }
        const int64_t next = k + 1 < request.beats ? r.onsets[size_t(k) + 1] : r.frames;
        fit(sound, next - r.onsets[size_t(k)] - gap, rate);
        std::copy(sound.begin(), sound.end(), mono.begin() + r.onsets[size_t(k)]);
    }

    r.samples.resize(mono.size() * size_t(request.channels));
    for (size_t f = 0; f < mono.size(); ++f)
        std::fill_n(r.samples.begin() + f * size_t(request.channels), request.channels, mono[f]);
    return r;
}

QString prepare(const Request &request)
{
    const QString failure = outOfRange(request);
    if (!failure.isEmpty() || request.voice == Voice::Clicks)
        return failure;
    const int wpm = wordsPerMinute(request.periodS);
    std::vector<float> sound;
    for (const QByteArray &text : countWords(request.beats)) {
        const QString failed = word(text, wpm, request.rate, sound);
        if (!failed.isEmpty())
            return failed;
    }
    return QString();
}

bool isPrepared(const Request &request)
{
    if (!outOfRange(request).isEmpty())
        return false;
    if (request.voice == Voice::Clicks)
        return true;
    const int wpm = wordsPerMinute(request.periodS);
    std::lock_guard lock(cacheMutex);
    for (const QByteArray &text : countWords(request.beats))
        if (!cachedWords.contains(WordKey{text, wpm, request.rate}))
            return false;
    return true;
}

} // namespace CountIn
