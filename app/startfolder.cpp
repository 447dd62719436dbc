// SPDX-License-Identifier: GPL-3.0-or-later
#include "startfolder.h"

#include <plan/choice.h>
#include <plan/planfile.h>

#include <QByteArrayList>

namespace {

// An absolute path's folders from "/", "." and ".." taken out (by the one rule the plan's
// choice follows).
QByteArrayList foldersOf(const QByteArray &absolute)
{
    // A leading, doubled or final slash splits into empty parts, which go on the next line, so
    // lists compare name by name and "/" is the empty list.
    QByteArrayList parts = Plan::pathFromHere(absolute, QByteArray("/")).split('/');
    parts.removeAll(QByteArray());
    return parts;
}

QByteArray pathOf(const QByteArrayList &folders)
{
    return '/' + folders.join('/');
}

// Compares whole names, so /music2/a.wav is not below /music, and a path is not below itself.
bool below(const QByteArrayList &file, const QByteArrayList &folder)
{
    return file.size() > folder.size() && file.mid(0, folder.size()) == folder;
}

} // namespace

QByteArray absoluteFromHere(const QByteArray &path, const QByteArray &workingFolder)
{
    return path.startsWith('/') ? path : workingFolder + '/' + path;
}

QByteArray startFolderForPlan(const QByteArray &planPath, const QByteArray &workingFolder)
{
    const Plan::ReadResult read = Plan::readFile(planPath);
    QList<QByteArrayList> files;
    for (const Plan::Item &item : read.document.items) {
        const QByteArray path = Plan::resolvedPath(planPath, item);
        // A path that is not absolute after resolving has no say in the choice.
        if (path.startsWith('/'))
            files << foldersOf(path);
    }
    if (!read.error.isEmpty() || files.isEmpty())
        return workingFolder;
    // True for an empty list, so the return above must come first; files.first() below needs an
    // item too.
    const auto holdsAll = [&files](const QByteArrayList &folder) {
        return std::all_of(files.cbegin(), files.cend(),
                           [&folder](const QByteArrayList &f) { return below(f, folder); });
    };
    const QByteArrayList here = foldersOf(workingFolder + '/');
    if (holdsAll(here))
        return workingFolder;
    QByteArrayList planFolder = foldersOf(planPath);
    // Drops the plan's file name, so planPath must name at least one part.
    planFolder.removeLast();
    if (holdsAll(planFolder))
        return pathOf(planFolder);
    // The folders every file lies in.
    QByteArrayList common = files.first().mid(0, files.first().size() - 1);
    // For /m/a/x.wav and /m/b/y.wav, common goes from m, a to m. Stopping before f's last part
    // keeps a file name from counting as a folder.
    for (const QByteArrayList &f : std::as_const(files)) {
        qsizetype n = 0;
        while (n < common.size() && n < f.size() - 1 && common[n] == f[n])
            ++n;
        common = common.mid(0, n);
    }
    return pathOf(common);
}
