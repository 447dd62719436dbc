// SPDX-License-Identifier: GPL-3.0-or-later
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

// A collator that could not be opened gives every text the same empty key, while its
// comparison still orders them: keys then cannot stand in for it.
bool keysOrderTexts()
{
    static const bool usable = [] {
        const QCollator &c = collator();
        const QCollatorSortKey a = c.sortKey(QStringLiteral("a"));
        return a.compare(c.sortKey(QStringLiteral("b"))) < 0
            && a.compare(c.sortKey(QStringLiteral("A"))) == 0;
    }();
    return usable;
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

CollationKey::CollationKey(const QString &shown)
    : m_key(collator().sortKey(shown))
    , m_shown(shown)
    , m_empty(shown.isEmpty())
{
}

int CollationKey::compare(const CollationKey &other) const
{
    // The comparison puts the empty text before every other, also before one made only of
    // characters that the locale ignores (a byte-order mark, a control character), whose key
    // is the empty text's.
    if (m_empty || other.m_empty)
        return int(other.m_empty) - int(m_empty);
    if (!keysOrderTexts())
        return collator().compare(m_shown, other.m_shown);
    return m_key.compare(other.m_key);
}

} // namespace Toolkit
