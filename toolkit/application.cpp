// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include "accessibility.h"
#include "guard.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Toolkit {

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installAccessibleInterfaces();
    loadQtTranslations(*this);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    bool result = false;
    runGuarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

bool loadQtTranslations(QCoreApplication &application)
{
    auto *qt = new QTranslator(&application);
    // The window speaks French whatever the user's locale: so do Qt's own dialogs and buttons.
    if (!qt->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                  QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    return QCoreApplication::installTranslator(qt);
}

} // namespace Toolkit
