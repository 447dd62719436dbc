// SPDX-License-Identifier: GPL-3.0-or-later
#include "beattext.h"

#include "tempo.h"

#include <QCryptographicHash>

#include <charconv>
#include <cmath>

namespace Beats {

namespace {

// Turns beat text into a Grid and a Grid back into text. parseBeatText() checks the mark on the
// untouched bytes, then goes line by line through fieldsOf() and numberOf(), and stops at the
// first fault with a reason and no grid. beatText() builds the body first, because the digest in
// the mark line covers all that follows it. isOurText() recomputes that digest, so one changed
// byte in the body makes the file count as someone else's.
constexpr char Mark[] = "# velmaro ";
constexpr qsizetype MarkDigits = 16;
// Longer than any number a tool writes ("%.18e" takes 24 characters).
constexpr qsizetype MaxNumberLength = 40;

QByteArray digestOf(QByteArrayView body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().left(MarkDigits);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number as the tools write it: an optional sign, digits with an optional point (or a
// point and digits), an optional exponent. Nothing else: no "nan", "inf", hexadecimal, locale.
std::optional<double> numberOf(QByteArrayView field)
{
    if (field.isEmpty() || field.size() > MaxNumberLength)
        return std::nullopt;
    qsizetype i = 0;
    const char *s = field.data();
    const qsizetype n = field.size();
    if (s[i] == '+' || s[i] == '-')
        ++i;
    const qsizetype mantissa = i;
    qsizetype digits = 0;
    while (i < n && isDigit(s[i]))
        ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point are counted together: "5." and ".5" pass, while "." or a
    // lone sign does not.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        const qsizetype exponent = i;
        while (i < n && isDigit(s[i]))
            ++i;
        if (i == exponent)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    double value = 0;
    // from_chars() ignores the locale but takes no leading "+", so parsing starts after the sign,
    // which is put back at the end: "-2.5e1" is read as 25 and returned as -25. A number too large
    // for a double, such as "1e999", is refused.
    const auto [end, error] = std::from_chars(s + mantissa, s + n, value);
    if (error != std::errc() || end != s + n || !std::isfinite(value))
        return std::nullopt;
    return s[0] == '-' ? -value : value;
}

// The fields of a line without its blanks at either end: runs of blanks, or one comma with
// blanks about it, stand between them.
QList<QByteArrayView> fieldsOf(QByteArrayView line)
{
    QList<QByteArrayView> fields;
    qsizetype i = 0;
    while (i < line.size()) {
        const qsizetype start = i;
        while (i < line.size() && !isBlank(line[i]) && line[i] != ',')
            ++i;
        fields.append(line.sliced(start, i - start));
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i < line.size() && line[i] == ',') {
            ++i;
            while (i < line.size() && isBlank(line[i]))
                ++i;
            // A comma at the end still announces a field: "1.5," gives two fields, the second
            // empty, and numberOf() refuses it. In the same way "1,,2" gives three fields, not
            // two.
            if (i == line.size())
                fields.append(QByteArrayView());
        }
    }
    return fields;
}

QString atLine(qsizetype line, const char *what)
{
    return QStringLiteral("ligne %1 %2").arg(line).arg(QString::fromUtf8(what));
}

} // namespace

bool isOurText(QByteArrayView text)
{
    const qsizetype markLength = qsizetype(sizeof Mark) - 1;
    if (!text.startsWith(QByteArrayView(Mark, markLength)))
        return false;
    const qsizetype lf = text.indexOf('\n');
    // The line feed must stand at index 26, after 10 characters of mark and 16 digits. A file
    // converted to CR LF has it at 27 and is no longer ours.
    if (lf != markLength + MarkDigits)
        return false;
    return text.sliced(markLength, MarkDigits) == digestOf(text.sliced(lf + 1));
}

ParsedBeats parseBeatText(QByteArrayView text)
{
    ParsedBeats out;
    if (text.size() > MaxBeatFileBytes) {
        out.reason = QStringLiteral("fichier trop grand (plus de %1 Mo)")
                         .arg(MaxBeatFileBytes / (1024 * 1024));
        return out;
    }
    if (text.contains('\0')) {
        out.reason = QStringLiteral("il contient un caractère nul");
        return out;
    }
    // Tested before the byte order mark is cut off: a file to which an editor added one does not
    // start with our mark and is not ours.
    out.ours = isOurText(text);
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);

    QList<Beat> beats;
    qsizetype lineNumber = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        ++lineNumber;
        qsizetype lf = text.indexOf('\n', start);
        // A last line without a line feed runs to the end of the text; start then lies past the
        // end and the loop stops.
        if (lf < 0)
            lf = text.size();
        QByteArrayView line = text.sliced(start, lf - start);
        start = lf + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        while (!line.isEmpty() && isBlank(line.front()))
            line = line.sliced(1);
        while (!line.isEmpty() && isBlank(line.back()))
            line.chop(1);
        if (line.isEmpty() || line.front() == '#')
            continue;
        const QList<QByteArrayView> fields = fieldsOf(line);
        // The count is tested before indexing, so a line with one field or three ends up
        // unreadable instead of reading past the list.
        const std::optional<double> time = fields.size() == 2 ? numberOf(fields[0]) : std::nullopt;
        const std::optional<double> inBar = fields.size() == 2 ? numberOf(fields[1]) : std::nullopt;
        if (!time || !inBar) {
            out.reason = QStringLiteral("ligne %1 illisible").arg(lineNumber);
            return out;
        }
        if (*time < 0 || *time > MaxSeconds) {
            out.reason = atLine(lineNumber, ": temps hors de la musique");
            return out;
        }
        if (*inBar != std::floor(*inBar) || *inBar < 1 || *inBar > MaxBeatsPerBar) {
            out.reason = QStringLiteral("ligne %1 : temps dans la mesure hors de 1 à %2")
                             .arg(lineNumber)
                             .arg(MaxBeatsPerBar);
            return out;
        }
        // Equal times are refused too: the grid's binary searches and beat periods need strictly
        // ascending times.
        if (!beats.isEmpty() && !(*time > beats.last().time)) {
            out.reason = atLine(lineNumber, ": temps non croissant");
            return out;
        }
        if (beats.size() == MaxBeats) {
            out.reason = QStringLiteral("plus de %1 temps").arg(MaxBeats);
            return out;
        }
        beats.append({*time, int(*inBar)});
    }
    out.grid = Grid(std::move(beats));
    return out;
}

QByteArray beatText(const Grid &grid)
{
    QByteArray body;
    body.reserve(grid.size() * 12);
    double previousTime = -1;
    for (const Beat &b : grid.beats()) {
        const QByteArray time = QByteArray::number(b.time, 'f', 3);
        const double rounded = time.toDouble();
        // The comparison uses the time as it will be read back, not the exact one: 12.3446 and
        // 12.3454 both become "12.345", and the second is left out. The negated form drops a NaN
        // as well.
        if (!(rounded > previousTime) || rounded < 0 || rounded > MaxSeconds)
            continue;
        previousTime = rounded;
        body += time + '\t' + QByteArray::number(b.inBar) + '\n';
    }
    // The parser skips this comment line, so the file reads back as a valid grid without beats.
    if (body.isEmpty())
        body = "# pas de pulsation trouvée\n";
    return Mark + digestOf(body) + '\n' + body;
}

} // namespace Beats
