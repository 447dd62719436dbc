// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/edit.h"
#include "toolkit/listbox.h"
#include "toolkit/stringlist.h"

namespace FsWorker {
class Asker;
}

// The music list: one row per music of the folder shown. Picking a row hands the music's name
// to Edit_nom.
class TFichiers : public Toolkit::TListBox
{
    Q_OBJECT
public:
    explicit TFichiers(QWidget *owner);

    QByteArray Repertoire_affiche; // the folder last listed
    Toolkit::TEdit *Edit_nom = nullptr; // not owned
    // Reads the folder for a pick off the window's thread; none: on it, as a search does.
    FsWorker::Asker *Disque = nullptr; // not owned

    // Lists the musics of the folder path (cut back to its last "/"), with nothing selected.
    void Affiche(QByteArray path);
    void TFichierClick(QObject *sender);

private:
    // The music names of the folder being listed, in the order found; kept from one listing to
    // the next with the room it took.
    Toolkit::TextBuffer m_found;
};
