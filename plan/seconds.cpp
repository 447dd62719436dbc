// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/seconds.h"

namespace Plan {

QByteArray secondsBytes(qint64 ms)
{
    const bool negative = ms < 0;
    const quint64 magnitude = negative ? quint64(-(ms + 1)) + 1 : quint64(ms);
    QByteArray out = QByteArray::number(magnitude / 1000);
    quint64 fraction = magnitude % 1000;
    if (fraction != 0) {
        QByteArray digits = QByteArray::number(fraction).rightJustified(3, '0');
        while (digits.endsWith('0'))
            digits.chop(1);
        out += '.' + digits;
    }
    return negative ? '-' + out : out;
}

QByteArray tenthsBytes(qint64 ms)
{
    const qint64 tenths = ms >= 0 ? (ms + 50) / 100 : -((-ms + 50) / 100);
    return secondsBytes(tenths * 100);
}

QString secondsText(qint64 ms)
{
    return QString::fromLatin1(secondsBytes(ms)).replace(QLatin1Char('.'), QLatin1Char(','))
        + QStringLiteral(" s");
}

std::optional<qint64> parseSeconds(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    qint64 whole = 0;
    qsizetype wholeDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        if (++wholeDigits > 12)
            return std::nullopt; // beyond any time a plan holds
        whole = whole * 10 + (t[i++] - '0');
    }
    qint64 thousandths = 0;
    qsizetype fractionDigits = 0;
    bool roundUp = false;
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            const int digit = t[i++] - '0';
            if (fractionDigits < 3)
                thousandths = thousandths * 10 + digit;
            else if (fractionDigits == 3)
                roundUp = digit >= 5;
            ++fractionDigits;
        }
        if (fractionDigits == 0 && wholeDigits == 0)
            return std::nullopt;
    }
    if (i != t.size() || (wholeDigits == 0 && fractionDigits == 0))
        return std::nullopt;
    for (qsizetype d = fractionDigits; d < 3; ++d)
        thousandths *= 10;
    const qint64 ms = whole * 1000 + thousandths + (roundUp ? 1 : 0);
    return negative ? -ms : ms;
}

} // namespace Plan
