// SPDX-License-Identifier: GPL-3.0-or-later
// What the window hands a screen reader to say: no sign that the screen reader would read out at
// its usual level, the names in words, the time in words.
#include <spoken/spokentext.h>

#include <QTest>

using namespace Spoken;

// Checks the French sentences built for a screen reader, comparing whole strings so that a stray
// blank or sign fails. The tables feed names, times and programme lines to the Spoken functions,
// and speakable() sets out the cleaning rules whose effects show again in the longer sentences.
// Names and variants go in as raw bytes and come out as text, and a blank at the start of a
// variant marks it as the default.
class tst_SpokenText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void speakable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        // The literals hold accented letters as UTF-8 bytes, so they are decoded explicitly.
        const auto row = [](const char *name, const char *text, const char *spoken) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(spoken);
        };
        row("plain words", "Tournez à droite", "Tournez à droite");
        // The colon goes, the three blanks shrink to one and the slash turns into a blank.
        row("colon and blanks", "Vous écoutez:   Bal/Valse", "Vous écoutez Bal Valse");
        // The French blank before ? and ! stays, unlike the one before a comma further down.
        row("sentence signs kept", "Oui, non. Vraiment ? Oh !", "Oui, non. Vraiment ? Oh !");
        row("apostrophes kept", "l'écoute, l’heure", "l'écoute, l’heure");
        // A hyphen parts two words and so becomes a blank; brackets leave no extra blank behind.
        row("hyphen and brackets", "Pas-de-bourrée (x2) [bis]", "Pas de bourrée x2 bis");
        row("percent in words", "25%", "25 pour cent");
        row("decimal comma kept", "12,3", "12,3");
        row("signs at the ends", "  * Valse _ ", "Valse");
        // Removing the bracket must not leave a blank before the full stop.
        row("a sign before a full stop", "(arrêté ?).", "arrêté ?.");
        row("a blank before a comma", "Un , deux", "Un, deux");
        // Text made only of signs comes out empty, so a caller can get nothing to say from a name
        // that is not empty.
        row("only signs", ":/;", "");
        row("quotes and dashes", "« Valse » – \"lente\"", "Valse lente");
        row("empty", "", "");
    }
    void speakable()
    {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        // The qualifier is needed: inside the class, the plain name finds this slot, which takes
        // no argument.
        QCOMPARE(Spoken::speakable(text), spoken);
    }

    void nowPlaying_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("music");
        QTest::addColumn<QByteArray>("variant");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("a variant")
            << QByteArray("Bal/Valses/") << QByteArray("Valse") << QByteArray("100")
            << QStringLiteral("Vous écoutez Valse 100 dans Bal Valses");
        // The leading blank becomes "par défaut" and is not spoken as part of the variant's name.
        QTest::newRow("the default")
            << QByteArray("Valses/") << QByteArray("Valse") << QByteArray(" 120")
            << QStringLiteral("Vous écoutez Valse 120 par défaut dans Valses");
        QTest::newRow("the plain file")
            << QByteArray("Valses/") << QByteArray("Valse") << QByteArray()
            << QStringLiteral("Vous écoutez Valse sans variante dans Valses");
        // A blank alone is the default mark with no variant name after it, so it must not be
        // treated like the empty variant above.
        QTest::newRow("the plain file as default")
            << QByteArray("Valses/") << QByteArray("Valse") << QByteArray(" ")
            << QStringLiteral("Vous écoutez Valse sans variante par défaut dans Valses");
        // The folder, music and variant are each cleaned: the colon and the closing slash go, the
        // hyphen becomes a blank and the percent sign is put in words.
        QTest::newRow("signs in the names")
            << QByteArray("Cours: 1/") << QByteArray("Valse-lente") << QByteArray("90%")
            << QStringLiteral("Vous écoutez Valse lente 90 pour cent dans Cours 1");
        // The byte e8 followed by "m" is not valid UTF-8, so the name has to be read as Latin-1 to
        // give "è".
        QTest::newRow("a Latin-1 name")
            << QByteArray("Bal/") << QByteArray("Boh\xe8me") << QByteArray()
            << QStringLiteral("Vous écoutez Bohème sans variante dans Bal");
    }
    void nowPlaying()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, music);
        QFETCH(QByteArray, variant);
        QFETCH(QString, spoken);
        QCOMPARE(spokenNowPlaying(folder, music, variant), spoken);
    }

    void clock_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("afternoon") << 11 << 36 << QStringLiteral("Il est 11 heures 36");
        // A minute of 0 is left out, not spoken as zero.
        QTest::newRow("on the hour") << 9 << 0 << QStringLiteral("Il est 9 heures");
        // The minute has no leading zero: 5, not 05.
        QTest::newRow("a minute past") << 9 << 5 << QStringLiteral("Il est 9 heures 5");
        QTest::newRow("one o'clock") << 1 << 2 << QStringLiteral("Il est 1 heure 2");
        // "heure" is singular for 0 as well as for 1.
        QTest::newRow("midnight") << 0 << 0 << QStringLiteral("Il est 0 heure");
    }
    void clock()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, spoken);
        QCOMPARE(spokenClock(hour, minute), spoken);
    }

    void planLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("standby") << QStringLiteral("3/12 Tendus")
                                 << QStringLiteral("3 sur 12 Tendus");
        QTest::newRow("by hand") << QStringLiteral("Choix à la main ; en attente : 3/12 Tendus")
                                 << QStringLiteral("Choix à la main en attente 3 sur 12 Tendus");
        // A slash between numbers is read "sur", while one between words becomes a blank. Both
        // occur here, and the second count in the line is converted too.
        QTest::newRow("an item passed over")
            << QStringLiteral("4/12 Frappés (3/12 Pas/bourrée passé : fichier introuvable)")
            << QStringLiteral("4 sur 12 Frappés 3 sur 12 Pas bourrée passé fichier introuvable");
        QTest::newRow("finished") << QStringLiteral("Programme terminé")
                                  << QStringLiteral("Programme terminé");
    }
    void planLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, spoken);
        QCOMPARE(spokenPlanLine(line), spoken);
    }

    void chosenVariant()
    {
        // The leading blank marks the default here as well.
        QCOMPARE(spokenChosenVariant(" 120"), QStringLiteral("120 par défaut choisie"));
        // An empty variant still gives a full phrase, with a capital because it opens the
        // announcement.
        QCOMPARE(spokenChosenVariant(""), QStringLiteral("Sans variante choisie"));
    }
};

QTEST_MAIN(tst_SpokenText)
#include "tst_spokentext.moc"
