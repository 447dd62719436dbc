// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/application.h"

#include <QTest>
#include <QWidget>

using Toolkit::TApplication;

namespace {

// Counts the paints a widget receives.
class PaintCount : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class tst_FirstPaint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The work comes once the window has been painted, at the loop's next turn, and once; a
    // window that is never painted gets it at the latest time given.
    void afterFirstPaint_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("never shown") << false;
    }
    void afterFirstPaint()
    {
        QFETCH(bool, shown);
        QWidget window;
        PaintCount count;
        window.installEventFilter(&count);
        int runs = 0;
        int paintsBeforeWork = -1;
        TApplication::afterFirstPaint(window, 1000, [&] {
            ++runs;
            paintsBeforeWork = count.paints;
        });
        QCOMPARE(runs, 0);
        if (shown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 800);
            QVERIFY(paintsBeforeWork >= 1);
        } else {
            QTest::qWait(800);
            QCOMPARE(runs, 0);
            QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 1000);
            QCOMPARE(paintsBeforeWork, 0);
        }
        QTest::qWait(1200);
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(tst_FirstPaint)
#include "tst_firstpaint.moc"
