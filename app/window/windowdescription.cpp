// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowdescription.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace {
// The sentences so far, kept on the window itself: parts of the window made later (the plan)
// add theirs before the last one.
constexpr char KeysProperty[] = "velmaroDescriptionKeys";
constexpr char LastProperty[] = "velmaroDescriptionLast";
} // namespace

void addToDescription(QWidget &window, const QString &sentence, DescriptionPlace place)
{
    QStringList sentences = window.property(KeysProperty).toStringList();
    QString last = window.property(LastProperty).toString();
    if (place == DescriptionPlace::Last)
        last = sentence;
    else
        sentences << sentence;
    window.setProperty(KeysProperty, sentences);
    window.setProperty(LastProperty, last);
    if (!last.isEmpty())
        sentences << last;
    window.setAccessibleDescription(sentences.join(QStringLiteral(". ")));
}
