// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.h"

#include "error.h"

#include <QStringDecoder>

#include <algorithm>

namespace Toolkit {

QString decodeText(const QByteArray &bytes)
{
    // Most names are plain ASCII, which reads the same in both.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    // A leading byte-order mark stays, as U+FEFF: dropped, a name made of it alone would show
    // and sort as the empty text, and a caption would lose bytes that the file holds.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless
                            | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252(bytes);
    return QString::fromLatin1(bytes);
}

char charAt(const QByteArray &text, qsizetype position)
{
    if (position < 1 || position > text.size())
        throw RangeError();
    return text.at(position - 1);
}

} // namespace Toolkit
