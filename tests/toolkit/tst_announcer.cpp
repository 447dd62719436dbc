// SPDX-License-Identifier: GPL-3.0-or-later
// Announcements as a screen reader takes them: each a notification of its own that keeps its
// text, in the order they came; those made while the window opens wait for it to be active.
#include "toolkit/announcer.h"

#include <QAccessible>
#include <QTest>

// Checks TAnnouncer through the widgets that notifications() returns, whose accessible names
// names() collects in list order. One test announces into an active window and looks at texts and
// widget properties, one announces before the window is active and expects the text to be held
// until then, and one waits for a notification to expire. Each builds its own window and
// announcer, so no state passes between tests.
class tst_Announcer : public QObject
{
    Q_OBJECT

    static QStringList names(const Toolkit::TAnnouncer &announcer)
    {
        QStringList out;
        for (const QWidget *n : announcer.notifications())
            out << n->accessibleName();
        return out;
    }

private Q_SLOTS:
    void eachKeepsItsText()
    {
        QWidget window;
        window.show();
        window.activateWindow();
        // Announcements are held until the window is active, so without this wait the list
        // compared below could still be empty.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        Toolkit::TAnnouncer announcer(&window);
        announcer.announce(QStringLiteral("Vous écoutez Valse"));
        announcer.announce(QStringLiteral("Un, deux, trois"));
        // The same text twice in a row must give two notifications, not one.
        announcer.announce(QStringLiteral("Un, deux, trois"));
        QCOMPARE(
            names(announcer),
            (QStringList{QStringLiteral("Vous écoutez Valse"), QStringLiteral("Un, deux, trois"),
                         QStringLiteral("Un, deux, trois")}));
        for (QWidget *n : announcer.notifications()) {
            QVERIFY(n->isVisible());
            // Visible yet without size or focus: present for accessibility, but taking no room and
            // no place in the tab order.
            QCOMPARE(n->size(), QSize(0, 0));
            QCOMPARE(n->focusPolicy(), Qt::NoFocus);
            QCOMPARE(QAccessible::queryAccessibleInterface(n)->role(), QAccessible::Notification);
        }
    }

    void waitsForTheOpeningWindow()
    {
        QWidget window;
        Toolkit::TAnnouncer announcer(&window);
        window.show();
        announcer.announce(QStringLiteral("1 sur 3 Pliés"));
        // The window has not been waited for yet, so the text must still be held back.
        QCOMPARE(names(announcer), QStringList());
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Retried, as the held text may appear only some events after activation.
        QTRY_COMPARE(names(announcer), QStringList{QStringLiteral("1 sur 3 Pliés")});
        QVERIFY(announcer.notifications().constFirst()->isVisible());
    }

    void notificationsGo()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        Toolkit::TAnnouncer announcer(&window);
        announcer.announce(QStringLiteral("Lecture arrêtée"));
        QCOMPARE(announcer.notifications().size(), 1);
        // The wait is the lifetime plus a 2 s margin for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(announcer.notifications().size(), 0,
                                  Toolkit::TAnnouncer::LifetimeMs + 2000);
    }
};

QTEST_MAIN(tst_Announcer)
#include "tst_announcer.moc"
