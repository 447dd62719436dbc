// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Steps shared by the browser tests: the music list the program makes at start-up, and the
// controls as the window puts them.

#include "browser/fichiers.h"
#include "library/liste.h"
#include "toolkit/edit.h"

#include <QRect>
#include <QWidget>

// Liste lives for the whole test case, from initTestCase to cleanupTestCase.
inline void createListe()
{
    Liste = new Toolkit::TStringList;
}

inline void deleteListe()
{
    delete Liste;
    Liste = nullptr;
}

// The music list, sorted as the window has it.
inline TFichiers *sortedFichiers(QWidget *window, const QRect &at)
{
    auto *list = new TFichiers(window);
    list->setGeometry(at);
    list->setSorted(true);
    return list;
}

inline Toolkit::TEdit *addEdit(QWidget *window, const QRect &at)
{
    auto *field = new Toolkit::TEdit(window);
    field->setGeometry(at);
    return field;
}
