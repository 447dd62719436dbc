// SPDX-License-Identifier: GPL-3.0-or-later
// The live tempo from the keyboard, as the window shows it and a screen reader is told it, and
// what a choice by hand does to it.
#include "appearances.h"
#include "playfixture.h"

#include <app/window/unit1.h>
#include <audio/mediaplayer.h>
#include <browser/fichiers.h>
#include <toolkit/announcer.h>
#include <toolkit/label.h>
#include <toolkit/listbox.h>

#include <QTest>

namespace {
const QByteArrayList Library = {"Valses/Valse.wav", "Valses/Valse_100.wav", "Tango/Tango.wav"};
}

class tst_LiveTempoKeys : public QObject
{
    Q_OBJECT

    static void press(TForm1 &w, QKeyCombination key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(w.ListBoxVitesse, key.key(), key.keyboardModifiers());
    }

private Q_SLOTS:
    void keys_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("tempo");
        const auto k = [](Qt::Key key, Qt::KeyboardModifiers m) { return QKeyCombination(m, key); };
        QTest::newRow("Ctrl+Minus") << k(Qt::Key_Minus, Qt::ControlModifier) << 1 << 99;
        QTest::newRow("Ctrl+Plus") << k(Qt::Key_Plus, Qt::ControlModifier) << 1 << 101;
        QTest::newRow("Ctrl+= (the plus key unshifted)")
            << k(Qt::Key_Equal, Qt::ControlModifier) << 1 << 101;
        QTest::newRow("keypad minus") << k(Qt::Key_Minus, Qt::KeypadModifier) << 5 << 95;
        QTest::newRow("keypad plus") << k(Qt::Key_Plus, Qt::KeypadModifier) << 3 << 103;
        QTest::newRow("never below 75") << k(Qt::Key_Minus, Qt::ControlModifier) << 40 << 75;
        QTest::newRow("never above 125") << k(Qt::Key_Plus, Qt::ControlModifier) << 40 << 125;
    }
    void keys()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(int, times);
        QFETCH(int, tempo);
        PlayFixture f(Library, 4000);
        TForm1 &w = *f.form;
        f.choose("Valses/", "Valse");
        w.FormClick(nullptr);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        press(w, key, times);
        QCOMPARE(w.state().tempo, tempo);
        QCOMPARE(w.MediaPlayer->tempo(), tempo);
        auto *readout = w.findChild<Toolkit::TLabel *>(QStringLiteral("Label_Tempo"));
        QVERIFY(readout);
        QVERIFY(readout->isVisible());
        QCOMPARE(readout->text(), QStringLiteral("Tempo %1 %").arg(tempo));
        // Ctrl+0: back to the variant's own tempo, and the readout goes.
        press(w, QKeyCombination(Qt::ControlModifier, Qt::Key_0));
        QCOMPARE(w.state().tempo, 100);
        QVERIFY(!readout->isVisible());
    }

    // Told once a change, in words.
    void spoken()
    {
        PlayFixture f(Library, 4000);
        TForm1 &w = *f.form;
        f.choose("Valses/", "Valse");
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Appearances told(w.findChild<Toolkit::TAnnouncer *>(QStringLiteral("Annonce")));
        press(w, QKeyCombination(Qt::ControlModifier, Qt::Key_Minus), 5);
        QCOMPARE(told.texts.count(QStringLiteral("Tempo 95 pour cent")), 1);
        QCOMPARE(told.texts.count(QStringLiteral("Tempo 96 pour cent")), 1);
    }

    // Time stays the music's: a caption at 4.0 s of music shows after 4.0 s / rate of playing,
    // at the tick that reaches it, and the position reads the music's time.
    void captionsAtMusicTime_data()
    {
        QTest::addColumn<int>("tempo");
        QTest::addColumn<int>("wallMs");
        QTest::newRow("80 %") << 80 << 5000;
        QTest::newRow("100 %") << 100 << 4000;
        QTest::newRow("125 %") << 125 << 3200;
    }
    void captionsAtMusicTime()
    {
        QFETCH(int, tempo);
        QFETCH(int, wallMs);
        PlayFixture f({"Valses/Valse.wav"}, 10000, {{"Valses/Valse.txt", "40 Tournez\n"}});
        TForm1 &w = *f.form;
        f.choose("Valses/", "Valse");
        QVERIFY(w.setTempo(tempo));
        w.FormClick(nullptr);
        int played = 0;
        while (w.Label_Nom_de_la_musique->text() != QStringLiteral("Tournez") && played < 9000) {
            f.tick();
            played += 100;
        }
        // The tick that first reaches the caption's time, within one tick of 4 s / rate.
        QVERIFY2(played >= wallMs && played <= wallMs + 100,
                 qPrintable(QStringLiteral("shown after %1 ms of playing").arg(played)));
        QVERIFY(w.state().positionMs >= 4000);
        QVERIFY(w.state().positionMs < 4000 + 100 * tempo / 100 + 30);
    }

    // A tempo set live belongs to the music it was set on: another variant or music chosen by
    // hand plays at its own.
    void choiceByHand_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("music");
        QTest::addColumn<int>("variantRow");
        QTest::newRow("another variant") << QByteArray("Valses/") << QByteArray("Valse") << 1;
        QTest::newRow("another music") << QByteArray("Tango/") << QByteArray("Tango") << -1;
    }
    void choiceByHand()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, music);
        QFETCH(int, variantRow);
        PlayFixture f(Library, 4000);
        TForm1 &w = *f.form;
        f.choose("Valses/", "Valse");
        QVERIFY(w.setTempo(90));
        QVERIFY(!w.setTempo(74));
        QVERIFY(!w.setTempo(126));
        QCOMPARE(w.state().tempo, 90);
        if (variantRow >= 0) {
            const QRect row = w.ListBoxVitesse->visualItemRect(w.ListBoxVitesse->item(variantRow));
            QTest::mouseClick(w.ListBoxVitesse->viewport(), Qt::LeftButton, {}, row.center());
        } else {
            f.choose(folder, music);
        }
        QCOMPARE(w.state().tempo, 100);
        QCOMPARE(w.MediaPlayer->tempo(), 100);
    }
};

QTEST_MAIN(tst_LiveTempoKeys)
#include "tst_livetempokeys.moc"
