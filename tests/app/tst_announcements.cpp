// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told as a play starts and ends: a notification that appears with
// the now-playing line, then with how the play ended.
#include "playfixture.h"

#include <app/unit1.h>
#include <toolkit/announcer.h>
#include <toolkit/listbox.h>

#include <QAccessible>
#include <QTest>

using namespace Unit1;

namespace {

// The texts the announcer appeared with, in order: each appearance is what a screen reader is
// told (Qt sends it as the notification's "showing" over the accessibility bus; offscreen there
// is no such bus, so the appearances themselves are watched).
class Appearances : public QObject
{
public:
    explicit Appearances(QWidget *announcer) { announcer->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            texts << static_cast<QWidget *>(watched)->accessibleName();
        return false;
    }
};

} // namespace

class tst_Announcements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playAndEnd_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("texts");
        const QString start = QStringLiteral("Vous écoutez Valse 100 dans Valses");
        QTest::newRow("stopped by a click")
            << QStringLiteral("click") << QStringList{start, QStringLiteral("Lecture arrêtée")};
        QTest::newRow("played to the end")
            << QStringLiteral("end") << QStringList{start, QStringLiteral("Fin de la musique")};
        QTest::newRow("another variant while playing")
            << QStringLiteral("variant") << QStringList{start};
    }
    void playAndEnd()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, texts);
        PlayFixture f({"Valses/Valse_100.wav", "Valses/Valse_120.wav"}, 300);
        TForm1 &w = *f.form;
        auto *announcer = w.findChild<Toolkit::TAnnouncer *>();
        QVERIFY(announcer);
        QCOMPARE(QAccessible::queryAccessibleInterface(announcer)->role(),
                 QAccessible::Notification);
        Appearances shown(announcer);
        f.choose("Valses/", "Valse");
        QCOMPARE(shown.texts, QStringList());
        w.FormClick(nullptr);
        if (ending == QLatin1String("click")) {
            w.FormClick(nullptr);
        } else if (ending == QLatin1String("end")) {
            for (int i = 0; i < 5 && Joue; ++i)
                f.tick();
            QCOMPARE(Joue, 0);
        } else {
            w.ListBoxVitesse->setItemIndex(1);
            w.ListBoxVitesseMouseDown(nullptr, Qt::LeftButton, Qt::NoModifier, 0, 0);
            f.tick();
        }
        QCOMPARE(shown.texts, texts);
        QCOMPARE(QAccessible::queryAccessibleInterface(announcer)->text(QAccessible::Name),
                 texts.last());
    }
};

QTEST_MAIN(tst_Announcements)
#include "tst_announcements.moc"
