// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of an item's location that reading, writing and playing a plan share: what a URL
// is, a path cleaned by the letter, the path as the window names files, the choice that plays
// a file, and the name of an item without a label.
#include "plan/choice.h"
#include "plan/location.h"

#include <QTest>

// The data columns are stored through Qt's meta-type system, so a type used in addColumn() must be
// known to it.
Q_DECLARE_METATYPE(std::optional<Plan::Choice>)

class tst_PlanChoice : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs each test with its rows by name: isUrl_data() fills the table for isUrl().
    // Renaming only one of them separates the two.
    void isUrl_data();
    void isUrl();
    void cleanPath_data();
    void cleanPath();
    void pathFromHere_data();
    void pathFromHere();
    void choiceFor_data();
    void choiceFor();
    void fallbackLabel_data();
    void fallbackLabel();
};

void tst_PlanChoice::isUrl_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<bool>("url");
    QTest::newRow("http") << QByteArray("http://radio.example/flux") << true;
    // All the characters allowed after the first letter, in one scheme.
    QTest::newRow("letters, digits, + - . in the scheme")
        << QByteArray("rtsp+tcp-2.x://h/a") << true;
    QTest::newRow("capitals") << QByteArray("HTTPS://h/a") << true;
    // A digit is fine further on, but not as the first character.
    QTest::newRow("a digit first") << QByteArray("1http://h/a") << false;
    QTest::newRow("a plus first") << QByteArray("+x://h/a") << false;
    QTest::newRow("no scheme") << QByteArray("://h/a") << false;
    QTest::newRow("a blank in the scheme") << QByteArray("a b://h/a") << false;
    // "://" is present, but "Valses/http" stands before it, and a slash cannot be part of a
    // scheme. Looking for "://" alone would take this folder for a URL.
    QTest::newRow("a folder named like a scheme") << QByteArray("Valses/http://x.wav") << false;
    QTest::newRow("a file path") << QByteArray("Valses/Valse_90.wav") << false;
}

// One rule, RFC 3986's: a letter, then letters, digits, "+", "-" or ".", before "://".
void tst_PlanChoice::isUrl()
{
    QFETCH(QByteArray, location);
    // QTEST compares the result with the named column of the current row.
    QTEST(Plan::isUrl(location), "url");
}

void tst_PlanChoice::cleanPath_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("clean");
    QTest::newRow("dots and doubled slashes")
        << QByteArray("./a//b/./c.wav") << QByteArray("a/b/c.wav");
    QTest::newRow("\"..\" takes off the part before")
        << QByteArray("a/b/../c.wav") << QByteArray("a/c.wav");
    // There is no part left for ".." to take off, and dropping it would name another file.
    QTest::newRow("relative, above the start: kept")
        << QByteArray("../../a/c.wav") << QByteArray("../../a/c.wav");
    // The first ".." takes off "a"; the second finds nothing and stays, which leaves "../c.wav".
    QTest::newRow("relative, back above the start")
        << QByteArray("a/../../c.wav") << QByteArray("../c.wav");
    // The root is its own parent, so surplus ".." vanish here, unlike in a relative path.
    QTest::newRow("absolute: nothing above /")
        << QByteArray("/../../a/c.wav") << QByteArray("/a/c.wav");
    QTest::newRow("absolute, back to /") << QByteArray("/a/..") << QByteArray("/");
    // The result is "." and not an empty path, which would name nothing.
    QTest::newRow("relative, nothing left") << QByteArray("a/..") << QByteArray(".");
    QTest::newRow("a name of dots is a name") << QByteArray("a/.../b") << QByteArray("a/.../b");
}

// Taken out by the letter, no link followed; the same for reading and playing.
void tst_PlanChoice::cleanPath()
{
    QFETCH(QByteArray, path);
    QTEST(Plan::cleanPath(path), "clean");
}

void tst_PlanChoice::pathFromHere_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("below the working folder")
        << QByteArray("/home/prof/Musique/Valses/a.wav") << QByteArray("Valses/a.wav");
    // The path is cleaned before it is compared with the working folder. As it stands, it does not
    // begin with that folder.
    QTest::newRow("through \"..\" back below it")
        << QByteArray("/home/prof/Cours/../Musique/Valses/a.wav") << QByteArray("Valses/a.wav");
    QTest::newRow("elsewhere: absolute")
        << QByteArray("/srv/Valses/a.wav") << QByteArray("/srv/Valses/a.wav");
    QTest::newRow("\"..\" above / ends at /")
        << QByteArray("/../home/prof/Musique/a.wav") << QByteArray("a.wav");
    QTest::newRow("relative, cleaned")
        << QByteArray("Cours/../Valses/./a.wav") << QByteArray("Valses/a.wav");
    QTest::newRow("relative above the working folder: kept")
        << QByteArray("../Autre/a.wav") << QByteArray("../Autre/a.wav");
    // The comparison must include the slash after "Musique", or "Musique2" would pass as being
    // inside it.
    QTest::newRow("a folder beside it of a longer name")
        << QByteArray("/home/prof/Musique2/a.wav") << QByteArray("/home/prof/Musique2/a.wav");
    // The ".." stays: the rules for file paths do not touch a URL.
    QTest::newRow("a URL stays") << QByteArray("http://h/../a.wav")
                                 << QByteArray("http://h/../a.wav");
}

// The path as the window names files, seen from the working folder /home/prof/Musique.
void tst_PlanChoice::pathFromHere()
{
    QFETCH(QByteArray, path);
    // The working folder is passed with its closing slash.
    QTEST(Plan::pathFromHere(path, "/home/prof/Musique/"), "expected");
}

void tst_PlanChoice::choiceFor_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<std::optional<Plan::Choice>>("choice");
    // The name splits at the underscore: the music before it, the variant between it and ".wav".
    QTest::newRow("a variant") << QByteArray("Valses/Valse lente_90.wav")
                               << std::optional(Plan::Choice{"Valses/", "Valse lente", "90"});
    // The blank after the underscore stays in the variant, " 90" and not "90". Trimming it would
    // lose the mark of the default and the way back to the file's name.
    QTest::newRow("the marked default") << QByteArray("Valses/Valse_ 90.wav")
                                        << std::optional(Plan::Choice{"Valses/", "Valse", " 90"});
    // No folder and no underscore: both parts are empty, yet there is a choice. That differs from
    // the rows below, which have none.
    QTest::newRow("the plain file")
        << QByteArray("Valse.wav") << std::optional(Plan::Choice{"", "Valse", ""});
    QTest::newRow("not a .wav name")
        << QByteArray("Valses/Valse.mp3") << std::optional<Plan::Choice>();
    // The last part looks like a variant's file name, but a URL never gives a choice.
    QTest::newRow("a URL") << QByteArray("http://h/Valse_90.wav") << std::optional<Plan::Choice>();
    QTest::newRow("no file name") << QByteArray("Valses/") << std::optional<Plan::Choice>();
}

void tst_PlanChoice::choiceFor()
{
    QFETCH(QByteArray, path);
    QTEST(Plan::choiceFor(path), "choice");
}

void tst_PlanChoice::fallbackLabel_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("label");
    QTest::newRow("a variant: its music")
        << QByteArray("Valses/Valse lente_90.wav") << QStringLiteral("Valse lente");
    QTest::newRow("the plain file: its name without .wav")
        << QByteArray("Valses/Valse.wav") << QStringLiteral("Valse");
    // A stream has no ".wav" to remove, so its last part is used as it is.
    QTest::newRow("a stream: its name whole")
        << QByteArray("http://radio.example/flux") << QStringLiteral("flux");
    QTest::newRow("another kind of file: its name whole")
        << QByteArray("Valses/Tango.mp3") << QStringLiteral("Tango.mp3");
    // Two characters are fewer than the four of ".wav", so the length matters before anything is
    // cut.
    QTest::newRow("a name shorter than an extension") << QByteArray("ab") << QStringLiteral("ab");
    // Nothing follows the last slash, and an empty label would show nothing, so the whole address
    // serves.
    QTest::newRow("a URL ending in a slash")
        << QByteArray("http://radio.example/") << QStringLiteral("http://radio.example/");
}

// An item without a label goes by a name that cuts ".wav" only where it is.
void tst_PlanChoice::fallbackLabel()
{
    QFETCH(QByteArray, path);
    QTEST(Plan::fallbackLabel(path), "label");
}

// The functions tested work on bytes alone, so no application object is needed.
QTEST_APPLESS_MAIN(tst_PlanChoice)
#include "tst_planchoice.moc"
