// SPDX-License-Identifier: GPL-3.0-or-later
#include "spokentext.h"

#include "spokenvariant.h"

#include <toolkit/text.h>

#include <QCoreApplication>
#include <QRegularExpression>

namespace Spoken {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TForm1", text);
}

// Signs a screen reader leaves unread at its usual level: they only give the voice its pauses.
bool isPause(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char('!')
        || c == QLatin1Char('?') || c == QLatin1Char('\'') || c == QChar(0x2019);
}

} // namespace

QString speakable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false; // a blank is due before the next word
    const auto put = [&](const QString &s) {
        if (blank && !out.isEmpty())
            out += QLatin1Char(' ');
        blank = false;
        out += s;
    };
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            blank = false; // no blank before them, as in writing
            put(QString(c));
        } else if (c.isLetterOrNumber() || c.isMark() || isPause(c))
            put(QString(c));
        else if (c == QLatin1Char('%')) {
            blank = true;
            put(tr("pour cent"));
            blank = true;
        } else
            blank = true;
    }
    return out;
}

QString spokenNowPlaying(const QByteArray &folder, const QByteArray &music,
                         const QByteArray &variant)
{
    QString spoken = spokenVariant(variant);
    // The plain file's row name, within a sentence.
    if (variant.trimmed().isEmpty())
        spoken[0] = spoken[0].toLower();
    QString text = tr("Vous écoutez %1 %2").arg(Toolkit::decodeText(music), spoken);
    const QString where = Toolkit::decodeText(folder);
    if (!speakable(where).isEmpty())
        text += tr(" dans %1").arg(where);
    return speakable(text);
}

QString spokenClock(int hour, int minute)
{
    QString text = tr("Il est %1 %2").arg(hour).arg(hour < 2 ? tr("heure") : tr("heures"));
    if (minute > 0)
        text += QLatin1Char(' ') + QString::number(minute);
    return text;
}

QString spokenPlanLine(const QString &line)
{
    // Item numbers are "N/M"; the slash would be read as "barre oblique".
    static const QRegularExpression itemNumber(QStringLiteral("(\\d+)/(\\d+)"));
    QString text = line;
    text.replace(itemNumber, tr("\\1 sur \\2"));
    return speakable(text);
}

QString spokenChosenVariant(const QByteArray &variant)
{
    return spokenVariant(variant) + tr(" choisie");
}

} // namespace Spoken
