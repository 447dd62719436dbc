// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Where a sentence goes in the window's description.
enum class DescriptionPlace {
    Keys, // after the sentences added before it
    Last, // after every other sentence, whenever they come (the mouse's)
};

// The window's accessible description is what a screen reader says as the window opens: a few
// sentences, the keys first, each added by the part of the window that brings it.
void addToDescription(QWidget &window, const QString &sentence,
                      DescriptionPlace place = DescriptionPlace::Keys);
