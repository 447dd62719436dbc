// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include "accessibility.h"
#include "guard.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QTimer>
#include <QWidget>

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

namespace {

// Watches a window for its first paint, then hands the work to the next turn of the loop, which
// comes once that paint has been flushed to the screen.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget &window, int latestMs, std::function<void()> work)
        : QObject(&window)
        , m_work(std::move(work))
    {
        window.installEventFilter(this);
        QTimer::singleShot(latestMs, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return false;
    }

private:
    void run()
    {
        // Either way comes first; the object goes once the work has run.
        if (!m_work)
            return;
        runGuarded(std::exchange(m_work, {}));
        deleteLater();
    }

    std::function<void()> m_work;
    bool m_painted = false;
};

} // namespace

void TApplication::afterFirstPaint(QWidget &window, int latestMs, std::function<void()> work)
{
    new FirstPaint(window, latestMs, std::move(work));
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
