// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace CountIn {

// A word spoken by espeak-ng, as it gives it: mono, at its own rate (22050 Hz for its voices).
struct Speech
{
    std::vector<float> samples; // -1..1
    int rate = 0;
};

inline constexpr char VoiceName[] = "fr";
inline constexpr int NormalWordsPerMinute = 175;

// Speaks text (UTF-8) in French at wordsPerMinute (80..450) through libespeak-ng, in its
// synchronous mode: the samples come back whole, nothing is played. espeak-ng keeps one global
// state and is not thread-safe: every use of it in the program goes through this function, which
// holds one mutex for as long as it works, so callers on any thread are served one at a time.
// espeak-ng is set up on the first call, from its data folder (ESPEAK_DATA_PATH where set, else
// the installed one); when that fails (its data or the French voice missing) it is not tried
// again, and every call returns the same French message. Returns an empty message on success.
QString speak(const QByteArray &text, int wordsPerMinute, Speech &out);

} // namespace CountIn
