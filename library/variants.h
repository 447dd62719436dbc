// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <functional>

// What Liste_vitesses needs of the window: the default button and the variant list.
struct VariantListControls
{
    std::function<void()> enableDefaultButton;
    std::function<void()> clearVariants; // empties the list and leaves nothing selected
    std::function<void(const QByteArray &)> addVariant; // appends one row
};

// Lists the variants of the music Musique of the folder Repertoire (ending in "/"), through
// Liste: the plain file as an empty row first, then every variant text in Liste's order.
void Liste_vitesses(const QByteArray &Repertoire, const QByteArray &Musique,
                    const VariantListControls &controls);
