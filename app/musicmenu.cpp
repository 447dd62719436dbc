// SPDX-License-Identifier: GPL-3.0-or-later
// The menu of a right press on the music list, and the imports it and drops start.
#include "importer.h"
#include "listmenu.h"
#include "unit1.h"

#include <browser/fichiers.h>

using namespace Unit1;

void TForm1::buildMusicMenu()
{
    MusicImporter = new Importer(Fichiers, Edit_repertoire, this);
    MusicsMenu = new ListMenu(Fichiers, ListMenu::Anywhere);
    MusicsMenu->setObjectName(QStringLiteral("MusicsMenu"));
    MusicsMenu->addEntry(QStringLiteral("Importer une musique…"),
                         [this] { MusicImporter->chooseAndImport(); });
}
