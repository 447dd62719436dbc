// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <beats/analysis.h>
#include <countin/speech.h>

#include <QObject>
#include <QtPlugin>

#include <atomic>

// The searches whose libraries the first frame does not need, each in a module of its own
// that the program loads after it (libqm-dsp with ATLAS and gfortran for the beats, espeak-ng
// with its sound libraries for the spoken count-in). In the program, Beats::analyseMusic and
// CountIn::speak are latecalls.cpp's, which hand the call to the module; the tests and the
// other programs link the libraries' own.

// velmaro-beats: Beats::analyseMusic.
class BeatSearchModule
{
public:
    virtual ~BeatSearchModule() = default;
    virtual Beats::Analysis analyseMusic(const QByteArray &wav,
                                         const std::atomic<bool> *cancel) = 0;
};
#define VELMARO_BEAT_SEARCH_MODULE "org.example.Velmaro.BeatSearchModule/1"
Q_DECLARE_INTERFACE(BeatSearchModule, VELMARO_BEAT_SEARCH_MODULE)

// velmaro-speech: CountIn::speak.
class SpeechModule
{
public:
    virtual ~SpeechModule() = default;
    virtual QString speak(const QByteArray &text, int wordsPerMinute, CountIn::Speech &out) = 0;
};
#define VELMARO_SPEECH_MODULE "org.example.Velmaro.SpeechModule/1"
Q_DECLARE_INTERFACE(SpeechModule, VELMARO_SPEECH_MODULE)

// Starts loading both modules on a thread of their own (after the first frame), so that the first
// search or count-in does not wait for them. Whatever thread asks first loads a module; a module
// that cannot be loaded is not tried again, and says why on the error output once.
void loadLateModules();
