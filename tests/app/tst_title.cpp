// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/window/title.h>
#include <app/window/unit1.h>
#include <toolkit/label.h>

#include "formfixture.h"

#include <QTest>

// Checks how large the title is drawn and what text it shows. The size is worked out first by
// itself, through titlePointSize, then on a real form: the tests bring the form to a known outer
// width, set Unit1's static Musique and Vitesse, call Affiche_titre and read the label back. The
// form's width must have settled before that call, because the size is fitted at that moment.
class tst_Title : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so the static Musique and
    // Vitesse set by one row do not reach the next.
    void init() { Unit1::resetState(); }

    void pointSize_data()
    {
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("points");
        // The size is the width divided by the number of characters, rounded down and held to 60:
        // 1200 / 9 is 133, so 60.
        QTest::newRow("1200: 9 characters") << 9 << 1200 << 60;
        QTest::newRow("1200: 20 characters, the limit") << 20 << 1200 << 60;
        // 1200 / 21 = 57.1, the first length below the cap.
        QTest::newRow("1200: 21 characters") << 21 << 1200 << 57;
        QTest::newRow("1200: 24 characters") << 24 << 1200 << 50;
        QTest::newRow("1200: 30 characters") << 30 << 1200 << 40;
        // 1032 / 17 = 60.7, still capped at 60; with 18 characters it is 57.3, so 57.
        QTest::newRow("1032: 17 characters, the limit") << 17 << 1032 << 60;
        QTest::newRow("1032: 18 characters") << 18 << 1032 << 57;
        QTest::newRow("1032: 20 characters") << 20 << 1032 << 51;
        QTest::newRow("1032: 30 characters") << 30 << 1032 << 34;
        // No characters gives the full size, with no division by zero.
        QTest::newRow("empty title") << 0 << 1200 << 60;
        // 668 / 700 rounds down to 0. The function returns that as it is; the label ends up at 1,
        // as the last row of shown_data expects.
        QTest::newRow("more characters than pixels") << 700 << 668 << 0;
    }
    void pointSize()
    {
        QFETCH(int, characters);
        QFETCH(int, width);
        QFETCH(int, points);
        QCOMPARE(Unit1::titlePointSize(characters, width), points);
    }

    // The title shown for "*" and for other texts, drawn as plain text at the fitted size, in a
    // window of its normal placement, 668 pixels wide: up to 11 characters at 60 points.
    void shown_data()
    {
        QTest::addColumn<QByteArray>("musique");
        QTest::addColumn<QByteArray>("vitesse");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("points");
        QTest::newRow("plain variant") << QByteArray("Valse") << QByteArray() << QByteArray("*")
                                       << QStringLiteral("Valse") << 60;
        // One blank is put between the name and the speed, and the speed brings its own: "Valse" +
        // " " + " 120". An empty speed, as in the row above, adds no blank at all.
        QTest::newRow("marked default: two blanks")
            << QByteArray("Valse") << QByteArray(" 120") << QByteArray("*")
            << QStringLiteral("Valse  120") << 60;
        QTest::newRow("plain file marked default")
            << QByteArray("Valse") << QByteArray(" ") << QByteArray("*")
            << QStringLiteral("Valse  ") << 60;
        QTest::newRow("nothing chosen")
            << QByteArray() << QByteArray() << QByteArray("*") << QString() << 60;
        QTest::newRow("a caption") << QByteArray("Valse") << QByteArray() << QByteArray("Tournez")
                                   << QStringLiteral("Tournez") << 60;
        QTest::newRow("empty caption")
            << QByteArray("Valse") << QByteArray() << QByteArray() << QString() << 60;
        // These are 11 characters, tags counted: 668 / 11 = 60.7, so still 60.
        QTest::newRow("markup stays text")
            << QByteArray() << QByteArray() << QByteArray("<b>gras</b>")
            << QStringLiteral("<b>gras</b>") << 60;
        // The byte e9 is é in Latin-1 and would be malformed as UTF-8, so this row fails if the
        // name is decoded as UTF-8.
        QTest::newRow("Latin-1 name") << QByteArray("Caf\xe9") << QByteArray() << QByteArray("*")
                                      << QStringLiteral("Café") << 60;
        // 668 / 21 = 31.8, rounded down to 31.
        QTest::newRow("long caption: 668 / 21 characters")
            << QByteArray() << QByteArray() << QByteArray("Tournez, puis changez")
            << QStringLiteral("Tournez, puis changez") << 31;
        QTest::newRow("more characters than pixels: the smallest size")
            << QByteArray() << QByteArray() << QByteArray(700, 'x') << QString(700, u'x') << 1;
    }
    void shown()
    {
        QFETCH(QByteArray, musique);
        QFETCH(QByteArray, vitesse);
        QFETCH(QByteArray, text);
        QFETCH(QString, caption);
        QFETCH(int, points);
        TreeFixture tree;
        TForm1 form;
        showAtOuterSize(form, 668, 521);
        // The window system may apply the size later, so this retries while events run; a title
        // shown too early would be fitted to another width.
        QTRY_COMPARE(form.outerWidth(), 668);
        Unit1::Musique = musique;
        Unit1::Vitesse = vitesse;
        form.Affiche_titre(text);
        Toolkit::TLabel *title = form.Label_Nom_de_la_musique;
        QCOMPARE(title->text(), caption);
        // With automatic detection the label could take "<b>gras</b>" for markup and hide the
        // tags.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(title->font().pointSize(), points);
        // The label has to be resized after its text and font change, or a longer title would be
        // cut.
        QCOMPARE(title->size(), title->sizeHint());
    }

    // The fitted size follows the window's outer width at the time the title is shown.
    void followsWidth()
    {
        TreeFixture tree;
        TForm1 form;
        showAtOuterSize(form, 600, 400);
        QTRY_COMPARE(form.outerWidth(), 600);
        form.Affiche_titre(QByteArray(11, 'x')); // limit 10 characters
        // 600 / 11 = 54.5, so 54.
        QCOMPARE(form.Label_Nom_de_la_musique->font().pointSize(), 54);
        // One character fewer gives 600 / 10 = 60: the size grows back, so it is computed afresh
        // rather than only ever reduced.
        form.Affiche_titre(QByteArray(10, 'x'));
        QCOMPARE(form.Label_Nom_de_la_musique->font().pointSize(), 60);
    }
};

QTEST_MAIN(tst_Title)
#include "tst_title.moc"
