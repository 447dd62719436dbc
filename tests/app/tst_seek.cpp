// SPDX-License-Identifier: GPL-3.0-or-later
#include "playfixture.h"

#include <toolkit/updown.h>

#include <QPushButton>

using namespace Unit1;
using Toolkit::UpDownDirection;

namespace {

QString debutCaption(const TForm1 &w)
{
    return w.ButtonDebut->text();
}

void pressBar(TForm1 &w, int x)
{
    w.ProgressBarMouseDown(w.ProgressBar, Qt::LeftButton, Qt::NoModifier, x, 5);
}

} // namespace

class tst_Seek : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The arrows, stepped as a user presses them, from the start of the run on a 1000-pixel bar.
    void nudges_data()
    {
        QTest::addColumn<int>("barX"); // a press on the bar first, or -1
        QTest::addColumn<QString>("steps"); // u: up arrow, d: down arrow
        QTest::addColumn<int>("debut");
        QTest::addColumn<QString>("caption");
        QTest::newRow("press at 500") << 500 << "" << 500 << "50%";
        QTest::newRow("then down: no direction yet") << 500 << "d" << 500 << "50%";
        QTest::newRow("then up") << 500 << "du" << 511 << "51%";
        QTest::newRow("then down") << 500 << "dud" << 501 << "50%";
        QTest::newRow("then down again: none") << 500 << "dudd" << 501 << "50%";
        QTest::newRow("90 ups from 0") << -1 << QString(90, 'u') << 990 << "99%";
        QTest::newRow("100 ups from 0 stay") << -1 << QString(100, 'u') << 990 << "99%";
        QTest::newRow("down at 1% stays") << 10 << "ud" << 11 << "1%";
        QTest::newRow("press at the left edge") << 0 << "" << 0 << "0%";
        QTest::newRow("press on the last pixel") << 999 << "" << 999 << "99%";
    }
    void nudges()
    {
        QFETCH(int, barX);
        QFETCH(QString, steps);
        QFETCH(int, debut);
        QFETCH(QString, caption);
        PlayFixture f({}, 0);
        TForm1 &w = *f.form;
        if (barX >= 0)
            pressBar(w, barX);
        for (QChar s : steps)
            w.UpDownDebut->step(s == QLatin1Char('u'));
        QCOMPARE(Debut, debut);
        QCOMPARE(debutCaption(w), caption);
    }

    // The start point keeps its pixels when the bar narrows; the next step uses the new width.
    void narrowedBar()
    {
        PlayFixture f({"M.wav"}, 8000);
        TForm1 &w = *f.form;
        pressBar(w, 500);
        w.ProgressBar->resize(800, w.ProgressBar->height());
        QCOMPARE(debutCaption(w), QStringLiteral("50%"));
        f.choose("", "M");
        Debut = 500;
        w.FormClick(nullptr);
        QCOMPARE(w.MediaPlayer->Position(), 8000 * 500 / 800);
        w.FormClick(nullptr);
        bool allow = true;
        w.UpDownDebutChangingEx(w.UpDownDebut, allow, 0, UpDownDirection::Up);
        QCOMPARE(Debut, 509);
        QCOMPARE(debutCaption(w), QStringLiteral("63%"));
    }

    // A long music on a wide bar: the product of a time and pixels does not fit 32 bits.
    void longMusic()
    {
        PlayFixture f({}, 0);
        WavSpec spec;
        spec.rate = 8000;
        spec.channels = 1;
        spec.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
        spec.frames = 1500000 * 8;
        QVERIFY(writeWav("Longue.wav", spec, [](int64_t, int) { return 0.0; }));
        TForm1 &w = *f.form;
        w.ProgressBar->resize(1900, w.ProgressBar->height());
        f.choose("", "Longue");
        w.FormClick(nullptr);
        QCOMPARE(w.MediaPlayer->Length(), 1500000);
        pressBar(w, 1800);
        QCOMPARE(w.MediaPlayer->Position(), 1421052);
        QCOMPARE(w.ProgressBar->Position(), 1421052);
        QCOMPARE(w.MediaPlayer->Mode(), Audio::MediaMode::Playing);
    }

    void startPointFromPosition()
    {
        PlayFixture f({"M.wav"}, 200000);
        TForm1 &w = *f.form;
        f.choose("", "M");
        Debut = 100;
        w.ButtonDebut->setText(QStringLiteral("10%"));
        w.ButtonDebutClick(w.ButtonDebut); // stopped: nothing
        QCOMPARE(Debut, 100);
        QCOMPARE(debutCaption(w), QStringLiteral("10%"));
        Debut = 0;
        w.FormClick(nullptr);
        f.tick(50000);
        w.ButtonDebutClick(w.ButtonDebut);
        QCOMPARE(Debut, 250);
        QCOMPARE(debutCaption(w), QStringLiteral("25%"));
        QCOMPARE(w.MediaPlayer->Position(), 50000);
        QCOMPARE(w.MediaPlayer->Mode(), Audio::MediaMode::Playing);
    }

    // Which captions a jump releases: a press rewinds the captions, a nudge does not.
    void captionsAfterJump_data()
    {
        QTest::addColumn<int>("playedTo"); // ms played before the jump
        QTest::addColumn<bool>("nudge"); // else a press on the bar
        QTest::addColumn<int>("target"); // the start point, in pixels of 1000
        QTest::addColumn<QString>("atOnce"); // title right after the jump
        QTest::addColumn<QString>("nextTick"); // title after the next tick
        QTest::newRow("press forwards") << 500 << false << 584 << "C"
                                        << "C";
        QTest::newRow("press backwards") << 3500 << false << 250 << "C"
                                         << "A";
        QTest::newRow("nudge forwards") << 500 << true << 584 << "C"
                                        << "C";
        QTest::newRow("nudge backwards") << 3500 << true << 250 << "C"
                                         << "C";
    }
    void captionsAfterJump()
    {
        QFETCH(int, playedTo);
        QFETCH(bool, nudge);
        QFETCH(int, target);
        QFETCH(QString, atOnce);
        QFETCH(QString, nextTick);
        PlayFixture f({"M.wav"}, 6000, {{"M.txt", "10 A\n20 B\n30 C\n40 D\n"}});
        TForm1 &w = *f.form;
        f.choose("", "M");
        w.FormClick(nullptr);
        f.tick(playedTo);
        if (nudge) {
            Debut = target - 11;
            bool allow = true;
            w.UpDownDebutChangingEx(w.UpDownDebut, allow, 0, UpDownDirection::Up);
        } else {
            pressBar(w, target);
        }
        QCOMPARE(Debut, target);
        QCOMPARE(w.MediaPlayer->Position(), 6000 * target / 1000);
        QCOMPARE(w.Label_Nom_de_la_musique->text(), atOnce);
        f.tick();
        QCOMPARE(w.Label_Nom_de_la_musique->text(), nextTick);
    }

    // With nothing playing, a nudge sets the start point and restarts the idle countdown only.
    void nudgeWhileStopped()
    {
        PlayFixture f({"M.wav"}, 6000);
        TForm1 &w = *f.form;
        Attente_souris = 3;
        bool allow = true;
        w.UpDownDebutChangingEx(w.UpDownDebut, allow, 0, UpDownDirection::Up);
        QVERIFY(allow);
        QCOMPARE(Debut, 11);
        QCOMPARE(Attente_souris, 100);
        QCOMPARE(w.MediaPlayer->Mode(), Audio::MediaMode::NotOpen);
    }

    // A bar of no width, and a length of 0, make no division fail.
    void zeroWidthAndLength()
    {
        PlayFixture f({"Vide.wav"}, 0);
        TForm1 &w = *f.form;
        f.choose("", "Vide");
        w.FormClick(nullptr);
        w.ButtonDebutClick(w.ButtonDebut);
        QCOMPARE(Debut, 0);
        w.ProgressBar->resize(0, w.ProgressBar->height());
        pressBar(w, 0);
        QCOMPARE(debutCaption(w), QStringLiteral("0%"));
    }
};

QTEST_MAIN(tst_Seek)
#include "tst_seek.moc"
