// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace Toolkit {

// What the program was doing with a file when the system refused, which picks the words.
enum class Access {
    Read, // opening a file to read it; the message names the file
    Write, // putting a file into its folder; the message names the file
    Any, // reading or writing; the message names the file or folder that "il" stands for
};

// The cause behind errno error, in the words a teacher understands: a clause without its final
// stop ("le disque est plein"), to follow a colon or to become a sentence of its own.
QString frenchCause(int error, Access access);

// The same cause as a sentence: capital first letter, final stop; "Code d'erreur inconnu" where
// the words have no clause for it.
QString frenchCauseSentence(int error, Access access);

} // namespace Toolkit
