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
    QList<QByteArray> otherLines; // lines before the path line that are not ours, kept in order
    bool operator==(const Item &) const = default;
};

constexpr int DefaultFadeMs = 3000; // the fade before a stop time when an item names none

} // namespace Plan
