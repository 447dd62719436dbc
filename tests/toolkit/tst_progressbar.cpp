// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/progressbar.h"

#include <QImage>
#include <QScreen>
#include <QTest>

using Toolkit::TProgressBar;

namespace {

const QColor Bar(236, 233, 216);
const QColor Background(Qt::red);

// The bar as the screen shows it: what its window's paints left there, not a fresh paint.
QImage shown(TProgressBar &bar)
{
    const QPoint at = bar.mapTo(bar.window(), QPoint(0, 0));
    return bar.screen()
        ->grabWindow(bar.window()->winId(), at.x(), at.y(), bar.width(), bar.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_ProgressBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Moved column by column at the tick, the bar shows what it shows painted whole; its
    // outline, its filled part and its background are where they were.
    void columnsPaintedAtTheTick_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<int>>("positions"); // of 1000, one a tick
        QTest::newRow("a few pixels a tick") << QSize(300, 32) << QList<int>{10, 20, 30, 45};
        QTest::newRow("to the end and back") << QSize(300, 32) << QList<int>{500, 1000, 0};
        QTest::newRow("less than a pixel") << QSize(300, 32) << QList<int>{1, 2, 3};
        QTest::newRow("two pixels high") << QSize(50, 2) << QList<int>{100, 900};
        QTest::newRow("one pixel wide") << QSize(1, 20) << QList<int>{1000};
        QTest::newRow("one pixel") << QSize(1, 1) << QList<int>{1000, 0};
    }
    void columnsPaintedAtTheTick()
    {
        QFETCH(QSize, size);
        QFETCH(QList<int>, positions);
        QWidget window;
        auto *bar = new TProgressBar(&window);
        bar->setGeometry(QRect(QPoint(10, 10), size));
        bar->setMax(1000);
        bar->setBarColor(Bar);
        bar->setBackgroundColor(Background);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int p : positions)
            bar->setPositionNow(p);
        const QImage ticked = shown(*bar);
        bar->update();
        QApplication::processEvents();
        QCOMPARE(ticked, shown(*bar));
        const int filled = size.width() * positions.last() / 1000;
        const QRgb outline = bar->palette().color(QPalette::Mid).rgb();
        // The outline all around, the bar's colour up to the filled width, the background after.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const bool edge = size != QSize(1, 1)
                    && (x == 0 || y == 0 || x == size.width() - 1 || y == size.height() - 1);
                const QRgb want = edge ? outline : (x < filled ? Bar : Background).rgb();
                if (ticked.pixel(x, y) != want)
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
    }
};

QTEST_MAIN(tst_ProgressBar)
#include "tst_progressbar.moc"
