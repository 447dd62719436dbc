// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class TForm1;

// A WAV file of a plan as the window chooses it: a folder (ending with "/"), a music and a
// variant, such that the window's file of that choice is the very file.
struct PlanChoice
{
    QByteArray folder, music, variant;
    bool operator==(const PlanChoice &) const = default;
};

// The path as the window names files: relative to the working folder when it lies below it,
// with "." and ".." taken out by the letter (no links followed); else absolute. A URL stays.
QByteArray pathFromHere(const QByteArray &path, const QByteArray &workingFolder);

// The choice that plays path; none when the window could not choose it (a name that does not
// end with ".wav", a URL, no file name).
std::optional<PlanChoice> choiceFor(const QByteArray &path);

// Why no file at path can play, in French ("fichier introuvable", "c'est un dossier" ...),
// from its name and its entry alone (one stat); empty when it may.
QString whyNoFile(const QByteArray &path);
// The same, and then why the window cannot choose it or it does not play (not a WAV file ...);
// empty when it is a WAV file that opens. lengthMs receives its length when it opens.
QString whyUnplayable(const QByteArray &path, int *lengthMs = nullptr);

// Shows choice in the window exactly as choosing it by hand does: the folder in the tree (when
// the tree has it) and the folder field, the music in the music list and its field, the
// variant's row, the title and the start point "Début".
void showChoice(TForm1 &form, const PlanChoice &choice);
