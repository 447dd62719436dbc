// SPDX-License-Identifier: GPL-3.0-or-later
#include "error.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace Toolkit {

// Builds error texts and shows them in a modal box. showError() derives the box's title from the
// program's path through applicationTitle() and passes the message through errorDisplayText()
// before blocking until the user closes it.
ListIndexError::ListIndexError(int index)
    : Error(QStringLiteral("Index de liste hors limites (%1)").arg(index))
{
}

RangeError::RangeError()
    : Error(QStringLiteral("Erreur de vérification d'étendue"))
{
}

QString errorDisplayText(const QString &message)
{
    // A message ending in "e" gains a dot; one ending in ")" or "!" does not, as both come before
    // "." in code order.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString applicationTitle(const QString &programPath)
{
    QString name = QFileInfo(programPath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    // "/opt/VALSE.bin" has become "VALSE" here and ends as "Valse".
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

void showError(const QString &message)
{
    const QString path =
        QCoreApplication::arguments().value(0, QCoreApplication::applicationFilePath());
    QWidget *active = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, applicationTitle(path), errorDisplayText(message),
                    QMessageBox::Ok, active);
    // Markup inside a message is shown literally, not read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (active)
        active->activateWindow();
}

} // namespace Toolkit
