// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagestate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Phone {

// Turns one snapshot of the window into the JSON object that the page reads. The plan's items
// become an array of small objects in their order in the plan, so that standby and current can
// point into it. Values that mean "none", such as -1 or an empty string, are written like the
// others, and the keys are the same in every state.
QByteArray PageState::toJson() const
{
    QJsonArray list;
    for (const PageItem &i : items)
        list.append(
            QJsonObject{{QStringLiteral("label"), i.label}, {QStringLiteral("played"), i.played}});
    const QJsonObject object{
        {QStringLiteral("playing"), playing},
        {QStringLiteral("canGo"), canGo},
        {QStringLiteral("canPrevious"), canPrevious},
        {QStringLiteral("canNext"), canNext},
        {QStringLiteral("heading"), heading},
        {QStringLiteral("item"), item},
        {QStringLiteral("label"), label},
        {QStringLiteral("caption"), caption},
        {QStringLiteral("clock"), clock},
        {QStringLiteral("leftS"), leftS},
        {QStringLiteral("tempo"), tempo},
        {QStringLiteral("count"), count},
        {QStringLiteral("waitS"), waitS},
        {QStringLiteral("pass"), pass},
        {QStringLiteral("passes"), passes},
        {QStringLiteral("planName"), planName},
        {QStringLiteral("items"), list},
        {QStringLiteral("standby"), standby},
        {QStringLiteral("current"), current},
    };
    // The compact form has no line breaks, so it fits a single data line of an event stream.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Phone
