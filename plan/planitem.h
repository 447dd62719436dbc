// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Plan {

// One exercise of a class: a variant's WAV file, played from a start time, up to a stop time.
struct Item
{
    QString label; // the exercise, from #EXTINF after the comma ("Pliés")
    QByteArray location; // the entry's line as a file path, bytes: a file:// URL is decoded
                         // (percent-encoding -> bytes), "\r" stripped; relative stays relative
    int lengthS = -1; // #EXTINF length in whole seconds, -1 when unknown or -1 in file
    int startMs = 0; // #EXTVLCOPT:start-time (seconds, decimals) -> ms; 0 when absent
    int stopMs = -1; // #EXTVLCOPT:stop-time -> ms; -1 when absent (play to the end)
    int fadeMs = -1; // Velmaro's own fade length at the stop time, -1 = the default
    int tempo = 0; // #EXTVLCOPT:rate= in percent (75..125); 0 when absent (100)
    int countInBeats = 0; // #VELMARO:countin= (1..8 beats before the music); 0 when none
    // #VELMARO:repeat=FROM,TO,TIMES: eight-counts FROM..TO (1-based) played TIMES times in
    // all before the music goes on (0: until the next GO); repeatFrom 0 when none.
    int repeatFrom = 0;
    int repeatTo = 0;
    int repeatTimes = 0;
    int followMs = -1; // #VELMARO:follow=: plays by itself this long after the one before
                       // ends (0..60 s, tenths); -1 waits for a GO
    int preWaitMs = 0; // #VELMARO:prewait=: silence before the item's sound (0..60 s)
    double gainDb = 0; // #VELMARO:gain=: the item's own gain (-20..+10 dB, tenths)
    QList<QByteArray> otherLines; // lines before the path line that are not ours, kept in order
    bool operator==(const Item &) const = default;
};

constexpr int DefaultFadeMs = 3000; // the fade before a stop time when an item names none
constexpr int MinimumTempo = 75;
constexpr int MaximumTempo = 125;
constexpr int MaximumCountInBeats = 8;
constexpr int MaximumRepeatTimes = 99;
constexpr int MaximumWaitMs = 60 * 1000; // follow and prewait
constexpr double MinimumGainDb = -20;
constexpr double MaximumGainDb = 10;
constexpr double DefaultTargetLufs = -16; // "niveaux égalisés" without a target
constexpr double MinimumTargetLufs = -40;
constexpr double MaximumTargetLufs = -6;

} // namespace Plan
