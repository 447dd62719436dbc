// SPDX-License-Identifier: GPL-3.0-or-later
// The keys that start and stop the music from anywhere in the window, and the keys that stay
// the controls' own.
#include "playfixture.h"

#include <app/window/unit1.h>
#include <browser/fichiers.h>
#include <toolkit/edit.h>
#include <toolkit/listbox.h>

#include <QTest>

using namespace Unit1;

namespace {
// Sends key presses to controls of the main window and checks through the global Joue whether
// music plays afterwards. The table in keys_data() feeds keys(), which builds a fresh window for
// each row, brings it to the wanted state, focuses one control and sends one key. Two further
// tests cover a run of alternating keys on one window and the text that announces the keys.
const QByteArrayList Library = {"Valses/Valse.wav", "Valses/Valse_100.wav"};
}

class tst_PlaybackKeys : public QObject
{
    Q_OBJECT

    static QWidget *focusIn(TForm1 &w, const QString &name)
    {
        // The music list is reached through its own global pointer, the other controls by object
        // name. An unknown name gives null, which keys() catches before using the result.
        if (name == QLatin1String("Fichiers"))
            return Fichiers;
        return w.findChild<QWidget *>(name);
    }

private Q_SLOTS:
    void keys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<bool>("playsAfter");
        const auto row = [](const char *name, const char *focus, bool playing, QKeyCombination key,
                            bool after) {
            // The values must be streamed in the order and types of the addColumn calls above,
            // since QTest matches them by position.
            QTest::newRow(name) << QString::fromLatin1(focus) << playing << key << after;
        };
        const auto k = [](Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
            return QKeyCombination(m, key);
        };
        row("F5 starts", "ListBoxVitesse", false, k(Qt::Key_F5), true);
        // With the row above, this pins F5 as a toggle: the same key on the same control gives the
        // opposite result when music already plays.
        row("F5 stops", "ListBoxVitesse", true, k(Qt::Key_F5), false);
        row("F5 from the music list", "Fichiers", false, k(Qt::Key_F5), true);
        row("F5 from the music field", "Edit_fichiers", false, k(Qt::Key_F5), true);
        row("F5 from a button", "ButtonDebut", true, k(Qt::Key_F5), false);
        row("Shift+F5 starts", "ListBoxVitesse", false, k(Qt::Key_F5, Qt::ShiftModifier), true);
        row("play key starts", "ListBoxVitesse", false, k(Qt::Key_MediaPlay), true);
        row("play key stops", "ListBoxVitesse", true, k(Qt::Key_MediaPlay), false);
        row("play-pause key starts", "Fichiers", false, k(Qt::Key_MediaTogglePlayPause), true);
        row("pause key stops", "Fichiers", true, k(Qt::Key_MediaPause), false);
        row("Escape stops", "ListBoxVitesse", true, k(Qt::Key_Escape), false);
        // Stop-only keys are also tried while stopped, so that a handler that merely toggles would
        // fail here.
        row("Escape never starts", "ListBoxVitesse", false, k(Qt::Key_Escape), false);
        row("stop key stops", "Edit_fichiers", true, k(Qt::Key_MediaStop), false);
        row("stop key never starts", "Edit_fichiers", false, k(Qt::Key_MediaStop), false);
        // The lists' own keys keep their meaning.
        row("Space stays the list's", "ListBoxVitesse", false, k(Qt::Key_Space), false);
        // For keys left to the controls, playsAfter equals playing: the press must change nothing,
        // whether music runs or not.
        row("Page Down stays the list's", "ListBoxVitesse", true, k(Qt::Key_PageDown), true);
        row("Page Up stays the list's", "Fichiers", false, k(Qt::Key_PageUp), false);
        row("Home stays the list's", "ListBoxVitesse", true, k(Qt::Key_Home), true);
        row("a letter stays the list's", "Fichiers", false, k(Qt::Key_B), false);
        row("a full stop stays the list's", "Fichiers", false, k(Qt::Key_Period), false);
    }
    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(bool, playing);
        QFETCH(QKeyCombination, key);
        QFETCH(bool, playsAfter);
        PlayFixture f(Library, 2000);
        TForm1 &w = *f.form;
        f.choose("Valses/", "Valse");
        // FormClick toggles, so this one call starts the chosen music; a second would stop it
        // again.
        if (playing)
            w.FormClick(nullptr);
        QWidget *target = focusIn(w, focus);
        QVERIFY(target);
        w.activateWindow();
        // Keyboard focus only takes effect in an active window, so the wait comes before
        // setFocus().
        QVERIFY(QTest::qWaitForWindowActive(&w));
        target->setFocus();
        // The media keys carry no text, which QTest::keyClick would look for.
        QTest::sendKeyEvent(QTest::Click, target, key.key(), QString(), key.keyboardModifiers());
        QCOMPARE(Joue != 0, playsAfter);
    }

    // A presentation remote's start button sends F5 and Escape in turn: start, stop, start.
    void remoteStartButton()
    {
        PlayFixture f(Library, 2000);
        TForm1 &w = *f.form;
        f.choose("Valses/", "Valse");
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QList<int> seen;
        for (Qt::Key key : {Qt::Key_F5, Qt::Key_Escape, Qt::Key_F5, Qt::Key_Escape}) {
            QTest::keyClick(w.ListBoxVitesse, key);
            // The raw value is kept, so the comparison below needs exactly 1 while playing, where
            // keys() accepts anything but 0.
            seen << Joue;
        }
        QCOMPARE(seen, (QList<int>{1, 0, 1, 0}));
    }

    // A screen reader user finds the keys in the window's description.
    void keysInTheDescription()
    {
        // No music is chosen, so the description must name the keys from the moment the window is
        // built.
        PlayFixture f(Library, 2000);
        const QString description = f.form->accessibleDescription();
        QVERIFY2(description.contains(QStringLiteral("F5")), qPrintable(description));
        // Échap is the French name of the Escape key.
        QVERIFY2(description.contains(QStringLiteral("Échap")), qPrintable(description));
    }
};

QTEST_MAIN(tst_PlaybackKeys)
#include "tst_playbackkeys.moc"
