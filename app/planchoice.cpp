// SPDX-License-Identifier: GPL-3.0-or-later
#include "planchoice.h"

#include "unit1.h"

#include <audio/wavdecoder.h>
#include <browser/fichiers.h>
#include <browser/repertoires.h>
#include <library/naming.h>
#include <toolkit/edit.h>
#include <toolkit/listbox.h>
#include <toolkit/systemerror.h>

#include <QByteArrayList>

#include <cctype>
#include <cerrno>
#include <sys/stat.h>

namespace {

// The parts of a path, without "." and with ".." taking off the part before it.
QByteArrayList cleanParts(const QByteArray &path)
{
    QByteArrayList parts;
    for (const QByteArray &part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        // A ".." with nothing before it to take off is kept, so "A/../../B" gives "../B". This
        // works on the text alone: links are not followed.
        if (part == ".." && !parts.isEmpty() && parts.last() != "..")
            parts.removeLast();
        else
            parts << part;
    }
    return parts;
}

bool isUrl(const QByteArray &path)
{
    const qsizetype colon = path.indexOf("://");
    if (colon <= 0)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const char c = path.at(i);
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
            return false;
    }
    return true;
}

// The node of folder ("A/B/") in the tree, reading the folders below on the way as opening
// them would; none when the tree has no such folder.
Toolkit::TTreeNode *folderNode(TRepertoires &tree, const QByteArray &folder)
{
    Toolkit::TTreeNode *node = nullptr;
    QByteArray path;
    for (const QByteArray &part : folder.split('/')) {
        if (part.isEmpty())
            continue;
        Toolkit::TTreeNode *child = tree.FindChild(node, part);
        if (!child && node) {
            // The level below may not have been read yet. At this point path is still the
            // parent's: for "A/B/", looking for B, it is "A/". At the top node is null and nothing
            // is read, so a missing first part ends the search.
            tree.Ajoute_repertoire(path, node, 1);
            child = tree.FindChild(node, part);
        }
        if (!child)
            return nullptr;
        node = child;
        path += part + '/';
    }
    return node;
}

} // namespace

QByteArray pathFromHere(const QByteArray &path, const QByteArray &workingFolder)
{
    if (isUrl(path))
        return path;
    const bool absolute = path.startsWith('/');
    const QByteArrayList parts = cleanParts(path);
    if (absolute) {
        const QByteArrayList here = cleanParts(workingFolder);
        // Whole parts are compared, so "/m/ab" is not taken to lie in "/m/a". From "/m",
        // "/m/A/x.wav" becomes "A/x.wav"; the working folder itself has no part left over and
        // stays absolute.
        if (parts.size() > here.size() && parts.mid(0, here.size()) == here)
            return parts.mid(here.size()).join('/');
        return '/' + parts.join('/');
    }
    return parts.join('/');
}

std::optional<PlanChoice> choiceFor(const QByteArray &path)
{
    if (isUrl(path))
        return std::nullopt;
    const qsizetype slash = path.lastIndexOf('/');
    // Without a slash lastIndexOf() gives -1, so the folder is empty and the name is the whole
    // path.
    const QByteArray folder = path.left(slash + 1);
    const QByteArray name = path.mid(slash + 1);
    PlanChoice choice{folder, Library::musicName(name), Library::variantText(name)};
    // The name is taken apart and put together again: only when that gives back the same bytes can
    // the window's three choices lead to this file.
    if (name.isEmpty() || Library::wavFileName(folder, choice.music, choice.variant) != path)
        return std::nullopt;
    return choice;
}

QString whyNoFile(const QByteArray &path)
{
    if (path.isEmpty())
        return QStringLiteral("aucun fichier n'est nommé");
    if (isUrl(path))
        return QStringLiteral("c'est une adresse de réseau, pas un fichier");
    struct stat info;
    // stat() follows links, so a link to a folder is reported as a folder. A relative path is
    // looked up from the process's working folder.
    if (::stat(path.constData(), &info) != 0)
        return errno == ENOENT ? QStringLiteral("fichier introuvable")
                               : Toolkit::frenchCause(errno, Toolkit::Access::Read);
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("c'est un dossier");
    // Case counts: a name in ".WAV" is turned down.
    if (!path.endsWith(".wav"))
        return QStringLiteral("son nom ne finit pas par « .wav »");
    return QString();
}

QString whyUnplayable(const QByteArray &path, int *lengthMs)
{
    // The cheap checks come first, and the file is opened only once they pass. An empty answer
    // means playable; lengthMs is written in that case alone.
    if (QString why = whyNoFile(path); !why.isEmpty())
        return why;
    if (!choiceFor(path))
        return QStringLiteral("la fenêtre ne peut pas choisir ce fichier : son nom ne suit pas "
                              "celui d'une musique et de sa variante");
    Audio::WavDecoder decoder;
    try {
        decoder.open(path);
    } catch (const Audio::OpenFailure &failure) {
        // The player's sentence, as a clause after a colon.
        QString cause = failure.cause;
        if (cause.endsWith(QLatin1Char('.')))
            cause.chop(1);
        if (!cause.isEmpty())
            cause[0] = cause[0].toLower();
        return cause;
    }
    if (lengthMs)
        *lengthMs = decoder.lengthMs();
    return QString();
}

void showChoice(TForm1 &form, const PlanChoice &choice)
{
    using namespace Unit1;
    // The tree's selection puts the folder into its field and lists its musics, as a press does.
    TRepertoires &tree = *Repertoires;
    if (Toolkit::TTreeNode *node = folderNode(tree, choice.folder)) {
        // Scrolling opens the folders above it, and an opened folder is selected: the folder
        // itself is selected last.
        tree.scrollToItem(node);
        tree.setSelected(node);
    }
    // Also covers a folder the tree does not have, where nothing was selected above: the field and
    // the list are then filled directly.
    if (form.Edit_repertoire->Text() != choice.folder
        || Fichiers->Repertoire_affiche != choice.folder) {
        form.Edit_repertoire->setText(choice.folder);
        Fichiers->Affiche(choice.folder);
    }
    for (int i = 0; i < Fichiers->Count(); ++i)
        if (Fichiers->Items(i) == choice.music)
            Fichiers->setItemIndex(i);
    form.Edit_fichiers->setText(choice.music);
    // Cleared first, so that a variant missing from the list does not leave the former one
    // selected.
    form.ListBoxVitesse->setItemIndex(-1);
    for (int i = 0; i < form.ListBoxVitesse->Count(); ++i)
        if (form.ListBoxVitesse->Items(i) == choice.variant)
            form.ListBoxVitesse->setItemIndex(i);
    // Called last, with folder, music and variant in place, as setting an index from code is not a
    // press.
    form.ListBoxVitesseMouseDown(form.ListBoxVitesse, Qt::LeftButton, Qt::NoModifier, 0, 0);
}
