// SPDX-License-Identifier: GPL-3.0-or-later
#include <toolkit/error.h>
#include <toolkit/guard.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The two text functions are checked alone first; handlerError() then checks that a guarded
// handler's error box uses them both.
class tst_ErrorDisplay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void text_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // A full stop is added after a letter, a digit, "?" or ":", and left out after ".", "!",
        // ")", a blank, or when there is no text.
        QTest::newRow("ends with a letter") << "Fichier introuvable"
                                            << "Fichier introuvable.";
        QTest::newRow("ends with a digit") << "Erreur 12"
                                           << "Erreur 12.";
        QTest::newRow("ends with ?") << "Pourquoi ?"
                                     << "Pourquoi ?.";
        QTest::newRow("ends with :") << "Cause :"
                                     << "Cause :.";
        QTest::newRow("ends with an accented letter") << "Fichier abîmé"
                                                      << "Fichier abîmé.";
        QTest::newRow("ends with .") << "Terminé."
                                     << "Terminé.";
        QTest::newRow("ends with !") << "Attention !"
                                     << "Attention !";
        // Only the last character decides: the digit just before the bracket does not bring a full
        // stop.
        QTest::newRow("ends with )") << "Index de liste hors limites (-1)"
                                     << "Index de liste hors limites (-1)";
        QTest::newRow("ends with a blank") << "Espace "
                                           << "Espace ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void text()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(Toolkit::errorDisplayText(message), shown);
    }

    void title_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("title");
        // The first letter keeps its case, small here, while the letters after it are made small,
        // as "VelMaro" and "PLAYER" show.
        QTest::newRow("installed") << "/usr/bin/velmaro"
                                   << "velmaro";
        QTest::newRow("capitals after the first") << "/opt/VelMaro"
                                                  << "Velmaro";
        // The folder has to go before the cut at the dot: this path begins with a dot, and cutting
        // there first would leave nothing.
        QTest::newRow("cut before the first dot") << "./build/Velmaro.bin.old"
                                                  << "Velmaro";
        QTest::newRow("no folder") << "PLAYER"
                                   << "Player";
    }
    void title()
    {
        QFETCH(QString, program);
        QFETCH(QString, title);
        QCOMPARE(Toolkit::applicationTitle(program), title);
    }

    // An error in a handler is shown in a modal box with one OK button and the error icon, and
    // the program goes on.
    void handlerError()
    {
        // These are filled while the box is open and compared once handler() has returned. They
        // start with values the expected box cannot give, so a box that was never seen fails the
        // comparisons.
        QString seenText, seenTitle;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        int buttons = -1;
        bool modal = false;
        // The timer must be set before handler() is called: the modal box runs its own event loop
        // and holds up the caller, so only something already queued can look at it and close it.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // In here QVERIFY leaves only the lambda, not the test.
            QVERIFY(box);
            seenText = box->text();
            seenTitle = box->windowTitle();
            seenIcon = box->icon();
            buttons = int(box->buttons().size());
            modal = box->isModal();
            // The click ends the box, so it comes after everything has been read.
            box->button(QMessageBox::Ok)->click();
        });
        bool after = false;
        auto handler = Toolkit::guarded([&] {
            throw Toolkit::Error(QStringLiteral("Impossible d'ouvrir le fichier"));
            after = true;
        });
        // A normal return is part of the check: the exception must stop inside the guarded handler
        // and not reach this call.
        handler();
        QCOMPARE(seenText, QStringLiteral("Impossible d'ouvrir le fichier."));
        // The title comes from the path the program was started with, so it follows the name of
        // the test's own executable.
        QCOMPARE(seenTitle, Toolkit::applicationTitle(QApplication::arguments().first()));
        QCOMPARE(seenIcon, QMessageBox::Critical);
        QCOMPARE(buttons, 1);
        QVERIFY(modal);
        QVERIFY(!after);
    }
};

QTEST_MAIN(tst_ErrorDisplay)
#include "tst_errordisplay.moc"
