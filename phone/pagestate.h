// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Phone {

// One item of the class's plan as the page lists it.
struct PageItem
{
    QString label;
    bool played = false;
    bool operator==(const PageItem &) const = default;
};

// What the page shows, as the window shows it at one moment.
struct PageState
{
    bool playing = false;
    bool canGo = false; // GO would start something
    bool canPrevious = false;
    bool canNext = false;
    QString heading; // "En attente" or "En cours"
    QString item; // what plays, or else what GO would play
    QString label; // the item's label in the plan, when there is one
    QString caption; // the big title of the window
    QString clock;
    int leftS = -1; // seconds left while playing (at the live tempo), -1 otherwise
    int tempo = 100; // the live tempo, in percent of the variant's
    QString count; // the count of the phrase ("1" … "8", "3 · 2"); empty while none
    int waitS = -1; // a wait before the next item's sound, counting down; -1 when none
    int pass = 0; // the pass of a repeat under way (1 for the first); 0 when none
    int passes = 0; // their number; 0 until the next GO
    QString planName;
    QList<PageItem> items;
    int standby = -1;
    int current = -1; // the item that plays
    bool operator==(const PageState &) const = default;

    QByteArray toJson() const;
};

} // namespace Phone
