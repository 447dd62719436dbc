// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failure.h"

#include <QByteArray>

namespace Render {

// The tempi a variant can have, in percent of its source's.
inline constexpr int MinPercent = 25;
inline constexpr int MaxPercent = 400;

// The name proposed for a variant at percent % of the source variant's tempo: when the source's
// variant text is a whole number (a tempo or a percentage, the default's blank mark aside), that
// number × percent / 100, rounded; otherwise the percentage itself.
QByteArray proposedVariantName(const QByteArray &sourceVariant, int percent);

// Whether name can be the variant text of a new variant of music in folder (ending in "/"):
// it must list as a variant of that music and make no file that exists (its WAV file, and its
// cue file when one is carried over).
Failure checkVariantName(const QByteArray &folder, const QByteArray &music, const QByteArray &name,
                         bool withCueFile);

// Where a source file stands among the musics: its folder (ending in "/"), its music, and its
// variant text. A WAV file is read by the naming rules; any other file (an MP3, say) is the
// plain file of the music its name less the extension names.
struct VariantOf
{
    QByteArray folder, music, variant;
};
VariantOf variantOf(const QByteArray &path);

// The cue file beside a source: a WAV file's name with ".txt" in place of ".wav"; any other
// file's name with ".txt" in place of its extension (the cue file of the music it stands for).
QByteArray cueFileOf(const QByteArray &path);

} // namespace Render
