#include "collation.h"

#include "text.h"

#include <QCollator>
#include <QLocale>

namespace Toolkit {

namespace {

const QCollator &collator()
{
    static const QCollator c = [] {
        // Under the C locale QCollator is not ICU-backed and falls back to code-point order;
        // English gives ICU's root order there, which puts "école" beside "ecole".
        QLocale locale = QLocale::system();
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English);
        QCollator c(locale);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return c;
}

} // namespace

QCollatorSortKey Collation::sortKey(const QByteArray &text)
{
    return collator().sortKey(decodeText(text));
}

int Collation::compare(const QByteArray &a, const QByteArray &b)
{
    return collator().compare(decodeText(a), decodeText(b));
}

int Collation::compare(const QString &a, const QString &b)
{
    return collator().compare(a, b);
}

} // namespace Toolkit
