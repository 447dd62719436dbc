// SPDX-License-Identifier: GPL-3.0-or-later
// The name a new variant gets, and the names it is refused.
#include "render/tempo.h"

#include "fixture.h"

#include <QTest>

using Render::Problem;

// Checks the naming of variants: the name proposed for a new one, the names refused with their
// French messages, and the way a path splits into folder, music and variant. The three tests are
// driven by rows and are independent of each other. Only the name check touches the disk, with a
// small tree of files made afresh for each row; the other two work on the bytes of the names.
class tst_Tempo : public QObject
{
    Q_OBJECT

private slots:
    void proposal_data();
    void proposal();
    void check_data();
    void check();
    void variantOf_data();
    void variantOf();
};

// When the source's variant name is a whole number it is taken as a tempo and scaled: 120 at 70 %
// gives 84. With any other name in these rows the percentage itself is proposed.
void tst_Tempo::proposal_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QByteArray>("proposed");
    QTest::newRow("a tempo, slower") << QByteArray("120") << 70 << QByteArray("84");
    QTest::newRow("a tempo, faster") << QByteArray("90") << 120 << QByteArray("108");
    // 90 × 85 / 100 is 76.5, which goes up to 77.
    QTest::newRow("rounded half up") << QByteArray("90") << 85 << QByteArray("77");
    QTest::newRow("rounded down") << QByteArray("100") << 33 << QByteArray("33");
    // The leading blank marks the default variant. It is skipped when the number is read and not
    // carried into the proposal: 120 at 50 % gives 60.
    QTest::newRow("the marked default") << QByteArray(" 120") << 50 << QByteArray("60");
    QTest::newRow("the plain file") << QByteArray() << 80 << QByteArray("80");
    QTest::newRow("not a number") << QByteArray("lente") << 90 << QByteArray("90");
    // The digits must be the whole name. Reading just the leading 120 would propose 108 here.
    QTest::newRow("a number with more") << QByteArray("120bpm") << 90 << QByteArray("90");
    QTest::newRow("a decimal point") << QByteArray("1.5") << 200 << QByteArray("200");
    QTest::newRow("a sign") << QByteArray("-120") << 50 << QByteArray("50");
    // Twenty digits, more than a signed 64-bit integer holds, so the name counts as no number and
    // the percentage stands in.
    QTest::newRow("digits beyond reason")
        << QByteArray("12345678901234567890") << 50 << QByteArray("50");
}

void tst_Tempo::proposal()
{
    QFETCH(QByteArray, source);
    QFETCH(int, percent);
    QFETCH(QByteArray, proposed);
    QCOMPARE(Render::proposedVariantName(source, percent), proposed);
}

void tst_Tempo::check_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("withCue");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("message");
    QTest::newRow("free") << QByteArray("84") << true << int(Problem::None) << QString();
    QTest::newRow("words and blanks")
        << QByteArray("lente et douce") << false << int(Problem::None) << QString();
    QTest::newRow("Windows-1252 bytes")
        << QByteArray("tr\xe8s lent") << false << int(Problem::None) << QString();
    QTest::newRow("empty") << QByteArray() << false << int(Problem::NameEmpty)
                           << "Le nom de la variante est vide.";
    QTest::newRow("a slash") << QByteArray("80/2") << false << int(Problem::NameHasSlash)
                             << "Le nom de la variante ne peut pas contenir « / ».";
    // The length is given because QByteArray would otherwise stop at the NUL and hold just "80", a
    // valid name.
    QTest::newRow("a NUL byte") << QByteArray("80\0x", 4) << false << int(Problem::NameHasNul)
                                << "Le nom de la variante ne peut pas contenir de caractère nul.";
    QTest::newRow("a leading blank")
        << QByteArray(" 80") << false << int(Problem::NameLeadingBlank)
        << "Le nom de la variante ne peut pas commencer par un espace : c'est la marque de la "
           "variante par défaut.";
    // The extension is refused in the middle of a name too, not just at its end.
    QTest::newRow("the extension inside")
        << QByteArray("80.wav.bak") << false << int(Problem::NameHasExtension)
        << "Le nom de la variante ne peut pas contenir « .wav ».";
    // With "Valse_" before and ".wav" after, 250 characters make a file name of 260 bytes, and
    // Linux file systems commonly stop at 255.
    QTest::newRow("too long") << QByteArray(250, 'x') << false << int(Problem::NameTooLong)
                              << "Le nom de la variante est trop long pour un nom de fichier.";
    QTest::newRow("its WAV file exists")
        << QByteArray("100") << false << int(Problem::TargetExists)
        << "« Valses/Valse_100.wav » existe déjà : il n'est jamais remplacé.";
    QTest::newRow("its cue file exists, one carried over")
        << QByteArray("90") << true << int(Problem::TargetExists)
        << "« Valses/Valse_90.txt » existe déjà : il n'est jamais remplacé.";
    // The same name as in the row above passes, since without a cue file to carry over the
    // existing Valse_90.txt is not in the way.
    QTest::newRow("its cue file exists, none carried over")
        << QByteArray("90") << false << int(Problem::None) << QString();
    // Valse lente_80.wav belongs to the music "Valse lente", so it must not block the variant 80
    // of "Valse".
    QTest::newRow("another music's file")
        << QByteArray("80") << true << int(Problem::None) << QString();
}

void tst_Tempo::check()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, withCue);
    QFETCH(int, problem);
    QFETCH(QString, message);
    // One file for each kind of clash: a WAV file, a cue file without its WAV file, and a file of
    // another music whose name begins the same way.
    TreeFixture tree({"Valses/Valse_100.wav", "Valses/Valse_90.txt", "Valses/Valse lente_80.wav"});
    const Render::Failure f = Render::checkVariantName("Valses/", "Valse", name, withCue);
    QCOMPARE(int(f.problem), problem);
    // A free name must give an empty message, so the rows without a problem carry an empty
    // QString.
    QCOMPARE(Render::frenchMessage(f), message);
}

void tst_Tempo::variantOf_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("music");
    QTest::addColumn<QByteArray>("variant");
    QTest::newRow("a variant") << QByteArray("Valses/Valse_120.wav") << QByteArray("Valses/")
                               << QByteArray("Valse") << QByteArray("120");
    QTest::newRow("the plain file") << QByteArray("Valse lente.wav") << QByteArray()
                                    << QByteArray("Valse lente") << QByteArray();
    // The blank stays in the variant's name. Dropping it would lose the default mark and the way
    // back to the file's real name.
    QTest::newRow("the marked default") << QByteArray("a/b/Tango_ 90.wav") << QByteArray("a/b/")
                                        << QByteArray("Tango") << QByteArray(" 90");
    // The underscore separates a variant in WAV names. In a FLAC name it is part of the music, so
    // the variant comes back empty.
    QTest::newRow("another format") << QByteArray("Valses/Valse_1.flac") << QByteArray("Valses/")
                                    << QByteArray("Valse_1") << QByteArray();
}

void tst_Tempo::variantOf()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, music);
    QFETCH(QByteArray, variant);
    const Render::VariantOf v = Render::variantOf(path);
    QCOMPARE(v.folder, folder);
    QCOMPARE(v.music, music);
    QCOMPARE(v.variant, variant);
}

QTEST_GUILESS_MAIN(tst_Tempo)
#include "tst_tempo.moc"
