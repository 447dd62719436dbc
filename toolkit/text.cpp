#include "text.h"

#include "error.h"

#include <QStringDecoder>

namespace Toolkit {

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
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
