// SPDX-License-Identifier: GPL-3.0-or-later
#include "cueexample.h"
#include "errorboxes.h"
#include "playfixture.h"

#include <toolkit/guard.h>
#include <toolkit/label.h>
#include <toolkit/listbox.h>

#include <browser/fichiers.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPushButton>

using namespace Unit1;

using Titles = QList<QPair<int, QString>>; // position reached → title shown

namespace {

QColor pixel(QWidget *w)
{
    return w->grab().toImage().pixelColor(w->width() - 2, w->height() / 2);
}

using Paints = QList<QPair<QString, QRect>>; // what was painted, and where

// The paintings of the window's controls and of the window itself.
class PaintLog : public QObject
{
public:
    explicit PaintLog(QWidget *window)
        : m_window(window)
    {
        QApplication::processEvents();
        qApp->installEventFilter(this);
    }
    // What was painted since the last call, once the pending paintings have been done.
    Paints take()
    {
        QApplication::processEvents();
        return std::exchange(m_paints, {});
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType()
            && static_cast<QWidget *>(o)->window() == m_window) {
            const QString name = o->objectName().isEmpty()
                ? QString::fromLatin1(o->metaObject()->className())
                : o->objectName();
            m_paints.append({name, static_cast<QPaintEvent *>(e)->rect()});
        }
        return false;
    }

private:
    QWidget *m_window;
    Paints m_paints;
};

} // namespace

class tst_Play : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The captions of the six-line cue file, tick by tick, from the beginning and from 22 s.
    void captions_data()
    {
        QTest::addColumn<int>("debut");
        QTest::addColumn<Titles>("titles");
        QTest::newRow("from the beginning") << 0
                                            << Titles{{0, "Valse lente"},
                                                      {100, "Bonjour"},
                                                      {8000, "Bonjour"},
                                                      {8100, "Un, deux, trois"},
                                                      {12300, "Un, deux, trois"},
                                                      {12400, "Et on recommence"},
                                                      {20000, "Et on recommence"},
                                                      {20100, ""},
                                                      {25000, ""},
                                                      {25100, "Valse lente"},
                                                      {29900, "Valse lente"}};
        QTest::newRow("from 22 s")
            << 733
            << Titles{{21990, "Valse lente"}, {22090, ""}, {24990, ""}, {25090, "Valse lente"}};
    }
    void captions()
    {
        QFETCH(int, debut);
        QFETCH(Titles, titles);
        PlayFixture f({"Valses/Valse lente.wav"}, 30000,
                      {{"Valses/Valse lente.txt", WorkedExample}});
        f.choose("Valses/", "Valse lente");
        Debut = debut;
        f.form->FormClick(nullptr);
        QCOMPARE(Joue, 1);
        int position = f.form->MediaPlayer->Position();
        QCOMPARE(position, 30000 * debut / 1000);
        for (const auto &[at, title] : titles) {
            while (position < at) {
                f.tick();
                position = f.form->MediaPlayer->Position();
            }
            QCOMPARE(position, at);
            QCOMPARE(f.form->ProgressBar->Position(), at);
            QCOMPARE(f.form->Label_Nom_de_la_musique->text(), title);
        }
    }

    // A tick that changes nothing on the screen paints nothing; one that fills more of the bar
    // paints the newly filled columns only. A 30 s music on the 1000-pixel bar: 30 ms a pixel.
    void quietTicks_data()
    {
        QTest::addColumn<QList<int>>("ticks"); // how far each tick moves the music, in ms
        QTest::addColumn<Paints>("lastPaints"); // what the last of them paints
        QTest::newRow("a third of a pixel") << QList<int>{10} << Paints{};
        QTest::newRow("two thirds") << QList<int>{10, 10} << Paints{};
        QTest::newRow("the first pixel filled")
            << QList<int>{10, 10, 10} << Paints{{"ProgressBar", QRect(0, 0, 1, 32)}};
        QTest::newRow("a tick of 100 ms from 30 ms")
            << QList<int>{30, 100} << Paints{{"ProgressBar", QRect(1, 0, 3, 32)}};
        QTest::newRow("a millisecond at a time within one pixel")
            << QList<int>{30, 1, 1, 1, 1, 1, 1, 1, 1} << Paints{};
    }
    void quietTicks()
    {
        QFETCH(QList<int>, ticks);
        QFETCH(Paints, lastPaints);
        PlayFixture f({"Valses/Valse.wav"}, 30000);
        f.choose("Valses/", "Valse");
        f.form->FormClick(nullptr);
        QCOMPARE(Joue, 1);
        QCOMPARE(f.form->ProgressBar->height(), 32);
        PaintLog log(f.form.get());
        for (int ms : ticks) {
            log.take();
            f.tick(ms);
        }
        QCOMPARE(log.take(), lastPaints);
    }

    // Starting shows the playing state; the two ways of stopping differ as they should.
    void startAndStop_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("stopped by a click") << true;
        QTest::newRow("the music ends") << false;
    }
    void startAndStop()
    {
        QFETCH(bool, byClick);
        PlayFixture f({"Valses/Valse_ 120.wav"}, 1000, {{"Valses/Valse_ 120.txt", "5 Tournez\n"}});
        f.choose("Valses/", "Valse");
        TForm1 &w = *f.form;
        const QColor face = w.palette().color(QPalette::Button);
        QCOMPARE(pixel(w.ProgressBar), face);

        w.FormClick(nullptr);
        QCOMPARE(Joue, 1);
        QCOMPARE(w.ProgressBar->Max(), 1000);
        QCOMPARE(w.ProgressBar->barColor(), QColor(236, 233, 216));
        QCOMPARE(w.ProgressBar->backgroundColor(), QColor(Qt::red));
        QVERIFY(w.Label_Joue->isVisible());
        QCOMPARE(w.Label_Joue->text(), QStringLiteral("Vous écoutez:   Valses/Valse  120"));
        QVERIFY(!w.ButtonDefaut->isEnabled());
        QVERIFY(w.ButtonTemps->isEnabled());
        QCOMPARE(Fichiers->ItemIndex(), -1);
        QCOMPARE(w.ListBoxVitesse->ItemIndex(), -1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(Fichiers));
        QCOMPARE(w.Label_Nom_de_la_musique->text(), QStringLiteral("Valse  120"));
        f.tick(600);
        QCOMPARE(pixel(w.ProgressBar), QColor(Qt::red)); // the unfilled part
        QCOMPARE(w.ProgressBar->grab().toImage().pixelColor(2, 2), QColor(236, 233, 216));
        QCOMPARE(w.Label_Nom_de_la_musique->text(), QStringLiteral("Tournez"));

        if (byClick) {
            w.FormClick(nullptr);
            QCOMPARE(w.MediaPlayer->Mode(), Audio::MediaMode::NotOpen);
            QVERIFY(!w.Label_Joue->isVisible());
            QCOMPARE(w.Label_Joue->text(), QStringLiteral("Vous écoutez:   Valses/Valse  120"));
        } else {
            f.tick(600);
            QCOMPARE(w.MediaPlayer->Mode(), Audio::MediaMode::Stopped);
            QCOMPARE(w.MediaPlayer->Position(), 1000);
            QVERIFY(w.Label_Joue->isVisible());
            QCOMPARE(w.Label_Joue->text(), QString());
        }
        QCOMPARE(Joue, 0);
        QCOMPARE(w.ProgressBar->Position(), 0);
        QCOMPARE(w.ProgressBar->Max(), 1000);
        QCOMPARE(pixel(w.ProgressBar), face);
        QVERIFY(w.ButtonDefaut->isEnabled());
        QVERIFY(!w.ButtonTemps->isEnabled());
        QCOMPARE(w.Label_Nom_de_la_musique->text(), QStringLiteral("Valse  120"));
        // No caption is released once stopped.
        f.tick();
        QCOMPARE(w.Label_Nom_de_la_musique->text(), QStringLiteral("Valse  120"));
    }

    // A caption that the final position passed is shown in the tick that finds the end.
    void captionAtTheEnd()
    {
        PlayFixture f({"M.wav"}, 1000, {{"M.txt", "9 Fin\n10 Jamais\n"}});
        f.choose("", "M");
        f.form->FormClick(nullptr);
        f.tick(900);
        QCOMPARE(f.form->Label_Nom_de_la_musique->text(), QStringLiteral("M"));
        f.tick(200);
        QCOMPARE(Joue, 0);
        QCOMPARE(f.form->Label_Nom_de_la_musique->text(), QStringLiteral("Fin"));
    }

    // A file that cannot be opened: the message is shown, nothing plays, the cue file was read.
    void openFails()
    {
        PlayFixture f({"Valses/"}, 1000, {{"Valses/Perdue.txt", "0 Bonjour\n"}});
        f.choose("Valses/", "Perdue");
        TForm1 &w = *f.form;
        const QColor bar = w.ProgressBar->barColor();
        QString message;
        {
            ErrorBoxes boxes;
            Toolkit::runGuarded([&] { w.FormClick(nullptr); });
            message = boxes.texts.value(0);
        }
        QVERIFY2(message.contains(QStringLiteral("Perdue.wav")), qPrintable(message));
        QCOMPARE(Joue, 0);
        QCOMPARE(w.MediaPlayer->FileName(), QByteArray("Valses/Perdue.wav"));
        QVERIFY(Textes_charges);
        QCOMPARE(Temps_texte, 0);
        QVERIFY(!w.Label_Joue->isVisible());
        QVERIFY(w.ButtonDefaut->isEnabled());
        QVERIFY(!w.ButtonTemps->isEnabled());
        QCOMPARE(w.ProgressBar->barColor(), bar);
        f.tick();
        QCOMPARE(w.Label_Nom_de_la_musique->text(), QStringLiteral("Perdue"));
    }

    // A WAV file of length 0 ends at the first tick; a click with no music does nothing.
    void emptyMusicAndNoMusic()
    {
        PlayFixture f({"Vide.wav"}, 0);
        f.form->FormClick(nullptr);
        QCOMPARE(Joue, 0);
        QCOMPARE(f.form->MediaPlayer->Mode(), Audio::MediaMode::NotOpen);
        f.choose("", "Vide");
        f.form->FormClick(nullptr);
        QCOMPARE(Joue, 1);
        f.tick(0);
        QCOMPARE(Joue, 0);
        QVERIFY(f.form->ButtonDefaut->isEnabled());
    }

    // Clicks on the background and the two bound labels toggle; a double click toggles once;
    // the clock and the disabled buttons keep their clicks.
    void whereClicksCount_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<int>("joue");
        QTest::addColumn<QPoint>("inside"); // where in the target
        const QPoint in(2, 2);
        QTest::newRow("background") << "" << false << 1 << in;
        QTest::newRow("background, double click") << "" << true << 1 << in;
        QTest::newRow("title label") << "Label_Nom_de_la_musique" << false << 1 << in;
        QTest::newRow("clock") << "LabelHorloge" << false << 0 << in;
        QTest::newRow("disabled button") << "ButtonTemps" << false << 0 << in;
        QTest::newRow("variant list") << "ListBoxVitesse" << false << 0 << in;
        // (0, 0) would be taken for the middle.
        QTest::newRow("start point arrows' edge") << "UpDownDebut" << false << 0 << QPoint(0, 12);
    }
    void whereClicksCount()
    {
        QFETCH(QString, target);
        QFETCH(bool, doubleClick);
        QFETCH(int, joue);
        QFETCH(QPoint, inside);
        PlayFixture f({"M.wav"}, 5000);
        f.choose("", "M");
        TForm1 &w = *f.form;
        QWidget *on =
            target.isEmpty() ? static_cast<QWidget *>(&w) : w.findChild<QWidget *>(target);
        QVERIFY(on);
        // A point of the target that no other control covers.
        QPoint at;
        if (on == &w) {
            at = QPoint(w.width() - 4, w.height() - 4);
            QVERIFY(!w.childAt(at));
        } else {
            at = on->mapTo(&w, inside);
            QVERIFY(w.childAt(at) == on || on->isAncestorOf(w.childAt(at)));
        }
        QWidget *receiver = w.childAt(at) ? w.childAt(at) : &w;
        const QPoint local = receiver->mapFrom(&w, at);
        QTest::mouseClick(receiver, Qt::LeftButton, {}, local);
        if (doubleClick) {
            QTest::mouseDClick(receiver, Qt::LeftButton, {}, local);
            QTest::mouseRelease(receiver, Qt::LeftButton, {}, local);
        }
        QCOMPARE(Joue, joue);
    }
};

QTEST_MAIN(tst_Play)
#include "tst_play.moc"
