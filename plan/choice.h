// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A plan item's file as the window chooses it, and why one cannot play. No widget: the window
// shows a choice with its own command.
namespace Plan {

// A WAV file of a plan as the window chooses it: a folder (ending with "/"), a music and a
// variant, such that the window's file of that choice is the very file.
struct Choice
{
    QByteArray folder, music, variant;
    bool operator==(const Choice &) const = default;
};

// The path as the window names files: relative to the working folder when it lies below it,
// with "." and ".." taken out by the letter (plan/location.h, no links followed); else
// absolute. A URL stays.
QByteArray pathFromHere(const QByteArray &path, const QByteArray &workingFolder);

// The choice that plays path; none when the window could not choose it (a name that does not
// end with ".wav", a URL, no file name).
std::optional<Choice> choiceFor(const QByteArray &path);

// Why no file at path can play, in French ("fichier introuvable", "c'est un dossier" ...),
// from its name and its entry alone (one stat); empty when it may.
QString whyNoFile(const QByteArray &path);
// The same, and then why the window cannot choose it or it does not play (not a WAV file ...);
// empty when it is a WAV file that opens. lengthMs receives its length when it opens.
QString whyUnplayable(const QByteArray &path, int *lengthMs = nullptr);

// The name an item without a label goes by: its music's name for a WAV file of a music, else
// its file's name as it is ("stream", "Valse.mp3"); for a URL ending in "/", the whole URL.
QString fallbackLabel(const QByteArray &path);

} // namespace Plan
