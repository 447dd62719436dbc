// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told as a play starts and ends: a notification that appears with
// the now-playing line in words, then each caption, each readout of Temps, and how the play
// ended with the notice that follows it.
#include "appearances.h"
#include "playfixture.h"

#include <app/window/unit1.h>
#include <cues/timereadout.h>
#include <toolkit/announcer.h>
#include <toolkit/listbox.h>

#include <QAccessible>
#include <QPushButton>
#include <QTest>

using namespace Unit1;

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
        QTest::newRow("lost by the audio output")
            << QStringLiteral("lost")
            << QStringList{start,
                           QStringLiteral("Lecture interrompue la sortie audio a disparu "
                                          "serveur audio arrêté ?.")};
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
        } else if (ending == QLatin1String("lost")) {
            f.tick();
            f.output->loseDevice();
            f.tick();
            QCOMPARE(Joue, 0);
        } else {
            w.ListBoxVitesse->setItemIndex(1);
            w.ListBoxVitesseMouseDown(nullptr, Qt::LeftButton, Qt::NoModifier, 0, 0);
            f.tick();
        }
        QCoreApplication::processEvents(); // the end is told once its handler has finished
        QCOMPARE(shown.texts, texts);
        // Each a notification of its own, never renamed.
        QCOMPARE(shown.names(), texts);
        for (QWidget *n : announcer->notifications())
            QCOMPARE(QAccessible::queryAccessibleInterface(n)->role(), QAccessible::Notification);
    }

    // Captions as they take the title, without the signs a screen reader would read out; the
    // readout of each press of Temps; the stop told with the notice of those presses.
    void whilePlaying()
    {
        PlayFixture f({"Bal/Valses/Valse_ 120.wav"}, 3000,
                      {{"Bal/Valses/Valse_ 120.txt",
                        "5 Tournez : à droite !\n10 *\n15 Pas-de-bourrée (x2)\n"}});
        TForm1 &w = *f.form;
        Appearances shown(w.findChild<Toolkit::TAnnouncer *>());
        f.choose("Bal/Valses/", "Valse");
        w.FormClick(nullptr);
        for (int ms = 0; ms < 1600; ms += 100)
            f.tick();
        w.ButtonTemps->click();
        f.tick();
        w.ButtonTemps->click();
        w.FormClick(nullptr);
        QCoreApplication::processEvents();
        const QString point(regionalDecimalPoint());
        QCOMPARE(shown.texts,
                 (QStringList{QStringLiteral("Vous écoutez Valse 120 par défaut dans Bal Valses"),
                              QStringLiteral("Tournez à droite !"), QStringLiteral("Valse 120"),
                              QStringLiteral("Pas de bourrée x2"),
                              QStringLiteral("1") + point + QStringLiteral("6 secondes"),
                              QStringLiteral("1") + point + QStringLiteral("7 secondes"),
                              QStringLiteral("Lecture arrêtée. 2 temps notés pendant l'écoute.")}));
        QCOMPARE(shown.names(), shown.texts);
    }

    // A first caption at 0 s comes a moment after the start: the start is still told by the
    // time a screen reader reads it, the caption after it.
    void captionAtTheStart()
    {
        PlayFixture f({"Bal/Valse_ 120.wav"}, 3000,
                      {{"Bal/Valse_ 120.txt", "0 Un, deux, trois\n5 Tournez\n"}});
        TForm1 &w = *f.form;
        Appearances shown(w.findChild<Toolkit::TAnnouncer *>());
        f.choose("Bal/", "Valse");
        w.FormClick(nullptr);
        f.tick();
        const QStringList both{QStringLiteral("Vous écoutez Valse 120 par défaut dans Bal"),
                               QStringLiteral("Un, deux, trois")};
        QCOMPARE(shown.texts, both);
        QCOMPARE(shown.names(), both);
    }
};

QTEST_MAIN(tst_Announcements)
#include "tst_announcements.moc"
