// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace Spoken {

// What a screen reader is handed to say. At their usual punctuation level screen readers read
// most signs aloud (":" as "deux points", "/" as "barre oblique"); only the pauses of a sentence
// (, . ! ? and the apostrophe) go unread. Every other sign becomes a blank, "%" the words
// "pour cent", and runs of blanks one blank.
QString speakable(const QString &text);

// "Vous écoutez Valse 120 par défaut dans Bal Valses": the music, the variant as the variant
// list names it, and the folder's names.
QString spokenNowPlaying(const QByteArray &folder, const QByteArray &music,
                         const QByteArray &variant);

// "Il est 9 heures 5".
QString spokenClock(int hour, int minute);

// A lesson plan's line as it is told: "3/12 Tendus" becomes "3 sur 12 Tendus", then speakable.
QString spokenPlanLine(const QString &line);

// The variant list's row of the chosen variant, as it is told once chosen: "120 par défaut
// choisie".
QString spokenChosenVariant(const QByteArray &variant);

} // namespace Spoken
