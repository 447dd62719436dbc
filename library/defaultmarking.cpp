// SPDX-License-Identifier: GPL-3.0-or-later
#include "defaultmarking.h"

#include "naming.h"

#include "toolkit/filesearch.h"
#include "toolkit/rename.h"

#include <sys/stat.h>

#include <QByteArrayList>

namespace {

// The cue file beside a WAV file: its last four characters (the ".wav") become ".txt".
QByteArray cueName(const QByteArray &wav)
{
    return wav.left(qMax<qsizetype>(0, wav.size() - 4)) + ".txt";
}

// The beat file beside it: NAME.beats.
QByteArray beatName(const QByteArray &wav)
{
    return wav.left(qMax<qsizetype>(0, wav.size() - 4)) + ".beats";
}

void renameWithCue(const QByteArray &from, const QByteArray &to)
{
    // Each rename goes ahead whatever became of the others: a variant often has no cue file,
    // nor a beat file yet.
    Toolkit::renameNoReplace(from, to);
    Toolkit::renameNoReplace(cueName(from), cueName(to));
    Toolkit::renameNoReplace(beatName(from), beatName(to));
}

} // namespace

void markDefault(const QByteArray &Repertoire, const QByteArray &Musique, QByteArray &Vitesse)
{
    // Unmark every file of the music. The names are read before any of them changes, so the
    // folder is not read while it is being renamed in; a name this pass gives is one it leaves
    // alone anyway.
    QByteArrayList names;
    {
        Toolkit::FileSearch search(Repertoire + Musique + "_*.wav",
                                   Toolkit::SearchFilter::FilesOnly);
        Toolkit::SearchEntry entry;
        while (search.next(entry))
            names << entry.name;
    }
    for (const QByteArray &a : std::as_const(names)) {
        const QByteArray b = Library::unmarkedName(a);
        if (b != a)
            renameWithCue(Repertoire + a, Repertoire + b);
    }

    // The marked default is listed with its blank; unmarked above, it is named without it.
    qsizetype blanks = 0;
    while (blanks < Vitesse.size() && Vitesse.at(blanks) == ' ')
        ++blanks;
    Vitesse.remove(0, blanks);

    const QByteArray source = Library::wavFileName(Repertoire, Musique, Vitesse);
    const QByteArray target = Repertoire + Musique + "_ " + Vitesse + ".wav";
    if (source != target)
        renameWithCue(source, target);
}

QByteArray variantFileNow(const QByteArray &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(path.constData(), &st) == 0)
        return path;
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = path.left(slash + 1);
    const QByteArray unmarked = folder + Library::unmarkedName(path.mid(slash + 1));
    const QByteArray marked = folder + Library::markedName(unmarked.mid(slash + 1));
    for (const QByteArray &other : {unmarked, marked})
        if (other != path && ::stat(other.constData(), &st) == 0 && S_ISREG(st.st_mode))
            return other;
    return path;
}
