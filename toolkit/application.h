// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

#include <functional>

namespace Toolkit {

// The application object. As it starts, every line edit gets the toolkit's accessible
// interface and Qt's own texts (its dialogs and buttons) come in the user's language. Its
// notify() is the last net for an error that a handler let escape: the error is shown and the
// event loop goes on.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Runs work, guarded, once: at the event loop's turn after the window's first paint, so
    // that what the first frame does not need does not delay it; or after latestMs should the
    // window not be painted by then (hidden, minimised, not yet shown by the desktop).
    static void afterFirstPaint(QWidget &window, int latestMs, std::function<void()> work);
};

// Loads Qt's own French translations (Debian's qt6-translations-l10n) into application, whatever
// the locale, as the window speaks French; false when they are missing (the texts stay in English).
bool loadQtTranslations(QCoreApplication &application);

} // namespace Toolkit
