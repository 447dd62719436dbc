// SPDX-License-Identifier: GPL-3.0-or-later
// The window's commands, and the state it shows: what its parts ask of it and read from it.
#include "unit1.h"

#include <audio/mediaplayer.h>
#include <browser/fichiers.h>
#include <browser/repertoires.h>
#include <cues/cuecursor.h>
#include <fsworker/asker.h>
#include <library/naming.h>
#include <toolkit/edit.h>
#include <toolkit/label.h>
#include <toolkit/listbox.h>
#include <toolkit/progressbar.h>
#include <toolkit/text.h>
#include <toolkit/treeview.h>

#include <QScopeGuard>

#include <algorithm>

using namespace Unit1;

namespace {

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

void TForm1::start()
{
    if (!Joue)
        startPlaying();
}

bool TForm1::startCounted(const LeadIn &leadIn)
{
    return !Joue && startPlaying(leadIn);
}

void TForm1::start(const Audio::PlayOptions &options)
{
    if (Joue)
        return;
    startPlaying(options);
}

void TForm1::setRepeat(int fromMs, int toMs, int times)
{
    if (!Joue || MediaPlayer->Mode() != Audio::MediaMode::Playing)
        return;
    MediaPlayer->setRepeat(fromMs, toMs, times);
    // A jump to the start point meanwhile starts the play again with it.
    m_play.repeatFromMs = fromMs;
    m_play.repeatToMs = toMs;
    m_play.repeatTimes = times;
}

void TForm1::stop()
{
    // A start still reading its file is ended too.
    if (!m_disk->pendingAction().play.isEmpty())
        m_disk->cancel();
    Q_EMIT StopAsked();
    if (Joue)
        stopPlaying();
}

void TForm1::chooseVariantRow(int row)
{
    ListBoxVitesse->setItemIndex(row >= 0 && row < ListBoxVitesse->Count() ? row : -1);
    chooseListedVariant();
}

void TForm1::choose(const QByteArray &folder, const QByteArray &music, const QByteArray &variant)
{
    // The tree's selection puts the folder into its field and lists its musics, as a press does.
    m_choosing = true;
    auto done = qScopeGuard([this] { m_choosing = false; });
    // A command reads what it needs at once, as it always did; an action pending from before
    // must not undo it when its answer comes.
    m_disk->cancel();
    const FsWorker::Snapshot none;
    const FsWorker::Applying atOnce(none);
    TRepertoires &tree = *Repertoires;
    if (Toolkit::TTreeNode *node = folderNode(tree, folder)) {
        // Scrolling opens the folders above it, and an opened folder is selected: the folder
        // itself is selected last.
        tree.scrollToItem(node);
        tree.setSelected(node);
    }
    if (Edit_repertoire->Text() != folder || Fichiers->Repertoire_affiche != folder) {
        Edit_repertoire->setText(folder);
        Fichiers->Affiche(folder);
    }
    for (int i = 0; i < Fichiers->Count(); ++i)
        if (Fichiers->Items(i) == music)
            Fichiers->setItemIndex(i);
    Edit_fichiers->setText(music);
    int row = -1;
    for (int i = 0; i < ListBoxVitesse->Count(); ++i)
        if (ListBoxVitesse->Items(i) == variant)
            row = i;
    done.dismiss();
    m_choosing = false;
    chooseVariantRow(row);
}

void TForm1::seekTo(int ms)
{
    const bool open = MediaPlayer->Mode() != Audio::MediaMode::NotOpen;
    int length = open ? MediaPlayer->Length() : -1;
    if (!open && !Musique.isEmpty()) {
        // Read once for as long as the file stays the same.
        FsWorker::Action header;
        header.wav = Library::wavFileName(Repertoire, Musique, Vitesse);
        const FsWorker::Answer read = m_disk->askNow(header);
        length = read.header ? read.header->lengthMs : -1;
    }
    if (length < 0)
        return;
    setStartPoint(std::min(ms, length), length);
    jumpToStartPoint();
}

bool TForm1::setTempo(int percent)
{
    if (!Audio::tempoInRange(percent))
        return false;
    if (percent == MediaPlayer->tempo())
        return true;
    MediaPlayer->setTempo(percent);
    Q_EMIT TempoChanged();
    Q_EMIT Changed();
    return true;
}

WindowState TForm1::state() const
{
    WindowState now;
    now.folder = Repertoire;
    now.music = Musique;
    now.variant = Vitesse;
    now.playing = Joue != 0;
    now.positionMs = MediaPlayer->Position();
    const bool open = MediaPlayer->Mode() != Audio::MediaMode::NotOpen;
    now.lengthMs = open ? MediaPlayer->Length() : 0;
    // "Début" in pixels counts in the open music only.
    now.startMs = m_startMs >= 0 ? m_startMs : open ? startPosition() : 0;
    now.startPointSet = m_startMs >= 0;
    now.title = Label_Nom_de_la_musique->Caption();
    now.clock = LabelHorloge->Caption();
    now.tempo = MediaPlayer->tempo();
    if (now.playing && m_leadInFrames > 0) {
        const qint64 leadInUs = m_leadInFrames * 1000000 / MediaPlayer->streamFormat().rate;
        now.leadInMs =
            int(std::max<qint64>(0, leadInUs - MediaPlayer->output()->playedUSecs()) / 1000);
    }
    now.choosing = m_choosing;
    return now;
}

TRepertoires *TForm1::folderTree() const
{
    return Repertoires;
}

TFichiers *TForm1::musicList() const
{
    return Fichiers;
}
