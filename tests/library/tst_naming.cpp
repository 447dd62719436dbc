// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/naming.h"

#include <QTest>

// Checks the naming rules in both directions: file names are cut into a music and a variant, and a
// folder, a music and a variant are joined back into WAV and cue paths. A third table covers
// adding and removing the blank that marks a default. Each test function runs once per row of the
// table built by the function of the same name with "_data" added. The rows share no state, so
// they can be added or reordered freely. Names are held as QByteArray throughout, so the
// comparisons are byte for byte.
class tst_Naming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data();
    void names();
    void selectionFiles_data();
    void selectionFiles();
    void defaultMarker_data();
    void defaultMarker();
};

// The music is what stands before the first "_", and the variant is what follows it up to the
// extension. "Polka_rapide_2.wav" therefore gives "Polka" and "rapide_2", the later "_" staying in
// the variant. An empty variant stands both for a plain file and for a name whose variant could
// not be cut out.
void tst_Naming::names_data()
{
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QByteArray>("music");
    QTest::addColumn<QByteArray>("variant");

    QTest::newRow("plain file") << QByteArray("Valse.wav") << QByteArray("Valse") << QByteArray();
    QTest::newRow("variant") << QByteArray("Valse_80.wav") << QByteArray("Valse")
                             << QByteArray("80");
    QTest::newRow("several underscores")
        << QByteArray("Polka_rapide_2.wav") << QByteArray("Polka") << QByteArray("rapide_2");
    QTest::newRow("leading underscore")
        << QByteArray("_essai.wav") << QByteArray() << QByteArray("essai");
    QTest::newRow("blanks kept") << QByteArray("Valse lente_ 90 .wav") << QByteArray("Valse lente")
                                 << QByteArray(" 90 ");
    QTest::newRow("marked plain file")
        << QByteArray("Valse_ .wav") << QByteArray("Valse") << QByteArray(" ");
    QTest::newRow("underscore before the extension")
        << QByteArray("Valse_.wav") << QByteArray("Valse") << QByteArray();
    // The two cuts differ here: the music is found whatever the case of the extension, but the
    // variant needs ".wav" in small letters, so "80" is lost and the text comes back empty.
    QTest::newRow("extension in capitals")
        << QByteArray("Valse_80.WAV") << QByteArray("Valse") << QByteArray();
    QTest::newRow("plain file, extension in capitals")
        << QByteArray("Valse.WAV") << QByteArray("Valse") << QByteArray();
    // The variant ends at the first ".wav", not the last, so it is "80" and not "80.wav".
    QTest::newRow(".wav inside the name")
        << QByteArray("Valse_80.wav.wav") << QByteArray("Valse") << QByteArray("80");
    QTest::newRow("only the extension") << QByteArray(".wav") << QByteArray() << QByteArray();
    QTest::newRow("shorter than an extension") << QByteArray("ab") << QByteArray() << QByteArray();
    QTest::newRow("bytes that are not UTF-8") << QByteArray("\xE9t\xE9_lent\xE9.wav")
                                              << QByteArray("\xE9t\xE9") << QByteArray("lent\xE9");
    // The 996 bytes and the four of ".wav" make exactly 1000 after the "_", the longest case here
    // that still yields its variant.
    QTest::newRow("variant of 1000 characters") << QByteArray("M_" + QByteArray(996, 'x') + ".wav")
                                                << QByteArray("M") << QByteArray(996, 'x');
    // One byte more, 997 + 4 = 1001 after the "_", and the variant comes back empty while the
    // music is still found.
    QTest::newRow("extension beyond 1000 characters")
        << QByteArray("M_" + QByteArray(997, 'x') + ".wav") << QByteArray("M") << QByteArray();
}

void tst_Naming::names()
{
    QFETCH(QByteArray, fileName);
    QFETCH(QByteArray, music);
    QFETCH(QByteArray, variant);
    QCOMPARE(Library::musicName(fileName), music);
    QCOMPARE(Library::variantText(fileName), variant);
}

// An empty vitesse leaves out the "_" as well, giving "Mazurka.wav" and not "Mazurka_.wav". The
// folder is given with its final "/", and the cue path differs from the WAV path only in its
// extension.
void tst_Naming::selectionFiles_data()
{
    QTest::addColumn<QByteArray>("repertoire");
    QTest::addColumn<QByteArray>("musique");
    QTest::addColumn<QByteArray>("vitesse");
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<QByteArray>("cue");

    QTest::newRow("plain file") << QByteArray("Valses/") << QByteArray("Mazurka") << QByteArray()
                                << QByteArray("Valses/Mazurka.wav")
                                << QByteArray("Valses/Mazurka.txt");
    QTest::newRow("variant") << QByteArray("Valses/") << QByteArray("Valse lente")
                             << QByteArray("80") << QByteArray("Valses/Valse lente_80.wav")
                             << QByteArray("Valses/Valse lente_80.txt");
    QTest::newRow("marked default, blank kept")
        << QByteArray("Valses/") << QByteArray("Valse lente") << QByteArray(" 90")
        << QByteArray("Valses/Valse lente_ 90.wav") << QByteArray("Valses/Valse lente_ 90.txt");
    QTest::newRow("music with the empty name")
        << QByteArray("A/B/") << QByteArray() << QByteArray("essai") << QByteArray("A/B/_essai.wav")
        << QByteArray("A/B/_essai.txt");
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("\xC9t\xE9/") << QByteArray("\xE9t\xE9") << QByteArray("\xE0")
        << QByteArray("\xC9t\xE9/\xE9t\xE9_\xE0.wav") << QByteArray("\xC9t\xE9/\xE9t\xE9_\xE0.txt");
}

void tst_Naming::selectionFiles()
{
    QFETCH(QByteArray, repertoire);
    QFETCH(QByteArray, musique);
    QFETCH(QByteArray, vitesse);
    QFETCH(QByteArray, wav);
    QFETCH(QByteArray, cue);
    QCOMPARE(Library::wavFileName(repertoire, musique, vitesse), wav);
    QCOMPARE(Library::cueFileName(repertoire, musique, vitesse), cue);
}

void tst_Naming::defaultMarker_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("unmarked");
    QTest::addColumn<QByteArray>("marked");
    QTest::newRow("variant") << QByteArray("Tango du soir_120.wav")
                             << QByteArray("Tango du soir_120.wav")
                             << QByteArray("Tango du soir_ 120.wav");
    QTest::newRow("variant marked")
        << QByteArray("Tango du soir_ 120.wav") << QByteArray("Tango du soir_120.wav")
        << QByteArray("Tango du soir_ 120.wav");
    QTest::newRow("plain file") << QByteArray("Valse.wav") << QByteArray("Valse.wav")
                                << QByteArray("Valse_ .wav");
    QTest::newRow("plain file marked")
        << QByteArray("Valse_ .wav") << QByteArray("Valse.wav") << QByteArray("Valse_ .wav");
    // Unmarking removes the whole run of blanks, but marking a name that already has one adds
    // nothing, so the two blanks survive in the marked column.
    QTest::newRow("several blanks unmarked at once")
        << QByteArray("Valse_  90.wav") << QByteArray("Valse_90.wav")
        << QByteArray("Valse_  90.wav");
    QTest::newRow("a blank later in the variant stays")
        << QByteArray("Valse_90 lent.wav") << QByteArray("Valse_90 lent.wav")
        << QByteArray("Valse_ 90 lent.wav");
    QTest::newRow("no music's file")
        << QByteArray("Valse.mp3") << QByteArray("Valse.mp3") << QByteArray("Valse.mp3");
}

// The default marker is a blank after the first "_", the plain file marked "_ .wav".
void tst_Naming::defaultMarker()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, unmarked);
    QFETCH(QByteArray, marked);
    QCOMPARE(Library::unmarkedName(name), unmarked);
    QCOMPARE(Library::markedName(name), marked);
    // Marking and then unmarking must give the unmarked name back. For "Valse.wav" this passes
    // through "Valse_ .wav", so the "_" added for the marker has to go along with the blank.
    QCOMPARE(Library::unmarkedName(Library::markedName(unmarked)), unmarked);
}

// No application object is created, as the functions tested only work on bytes.
QTEST_APPLESS_MAIN(tst_Naming)
#include "tst_naming.moc"
