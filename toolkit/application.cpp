// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include "guard.h"

#include <QTimer>
#include <QWidget>

namespace Toolkit {

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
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

} // namespace Toolkit
