// SPDX-License-Identifier: GPL-3.0-or-later
// The beat file: what other tools write is read, what is hostile is refused and left alone, ours
// is rewritten when stale and the teacher's never, byte for byte on the disk; and a variant's
// beat file carried over from its source's.
#include "beats/beatcarry.h"
#include "beats/beatfile.h"
#include "beats/beattext.h"

#include "lockedfolder.h"
#include "wavfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Beats::Beat;
using Beats::BeatLookup;
using Beats::Grid;

namespace {

// The times fall on whole milliseconds, so this grid survives being written and read back
// unchanged, which lookUpAndWrite() relies on.
const Grid FourBeats(QList<Beat>{{0.5, 1}, {1.0, 2}, {1.5, 3}, {2.0, 4}});
// The mark on the first line goes with the beats under it. In parse_data() the same mark above a
// changed time is no longer ours, so editing a beat here calls for a new mark too.
const QByteArray FourBeatsText("# velmaro a0c25e3c3cfa3044\n"
                               "0.500\t1\n1.000\t2\n1.500\t3\n2.000\t4\n");
// FourBeats at 80 %.
const QByteArray SlowerText("# velmaro 478c3b2b4285703d\n"
                            "0.625\t1\n1.250\t2\n1.875\t3\n2.500\t4\n");
// No mark, hence not ours. It has three beats where the other texts have four, so a count of 3
// shows that this file was the one read.
const QByteArray TeachersText("0.400\t1\n0.900\t2\n1.400\t3\n");

// A file that can't be opened gives "(none)", so that a missing file never passes for an empty
// one.
QByteArray read(const QByteArray &path)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// The file is closed on return. A setTime() that follows therefore holds, where a late flush would
// have dated the file anew.
bool write(const QByteArray &path, const QByteArray &bytes)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Sets a file's modification time (a link's target's) to seconds from the epoch.
bool setTime(const QByteArray &path, time_t seconds)
{
    // The access time comes first and the modification time second; both get the same whole
    // second.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
}

timespec modified(const QByteArray &path)
{
    // Zeroed first, so a failed stat() gives the epoch, which matches no date used here.
    struct stat st
    {
    };
    ::stat(path.constData(), &st);
    return st.st_mtim;
}

// A folder with a music in it, Valse.wav, dated an hour ago.
struct Folder
{
    // The order of the members matters: they are initialised in this order, root from dir, then
    // wav and beats from root.
    QTemporaryDir dir;
    QByteArray root = QFile::encodeName(dir.path()) + '/';
    QByteArray wav = root + "Valse.wav";
    QByteArray beats = root + "Valse.beats";
    // An hour back, so a beat file written now is newer than the music. A test may change it, but
    // before ready(), which puts it on the file.
    time_t musicTime = ::time(nullptr) - 3600;

    // To be called first in a test. The date is set after the WAV is written, since writing would
    // replace it.
    bool ready()
    {
        return dir.isValid() && writeWav(wav, WavSpec{}, [](int64_t, int) { return 0.0; })
            && setTime(wav, musicTime);
    }
    // Hidden and system entries are listed too, so a temporary file with a leading dot or a fifo
    // can't go unnoticed. Sorting by name lets lists be compared directly.
    QStringList names() const
    {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
};

} // namespace

// Each test on the disk makes its own Folder, so rows leave nothing behind for one another.
class tst_BeatFile : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void refused_data();
    void refused();
    void text_data();
    void text();
    void fileName_data();
    void fileName();
    void lookUpAndWrite_data();
    void lookUpAndWrite();
    void musicDatedInTheFuture();
    void lockedFolder();
    void carry_data();
    void carry();
    void carryPlaced_data();
    void carryPlaced();
};

// What other tools write, read as it is.
void tst_BeatFile::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<bool>("ours");

    QTest::newRow("ours") << FourBeatsText << QList<double>{0.5, 1, 1.5, 2}
                          << QList<int>{1, 2, 3, 4} << true;
    QTest::newRow("madmom / mir_eval: %.3f and a tab")
        << QByteArray("0.090\t1\n0.580\t2\n1.070\t3\n") << QList<double>{0.09, 0.58, 1.07}
        << QList<int>{1, 2, 3} << false;
    // The exponent has to be applied: 1.2345e+01 is 12.345 seconds.
    QTest::newRow("numpy's default: %.18e and a blank")
        << QByteArray("1.234500000000000000e+01 1.000000000000000000e+00\n"
                      "1.284500000000000000e+01 2.000000000000000000e+00\n")
        << QList<double>{12.345, 12.845} << QList<int>{1, 2} << false;
    QTest::newRow("Sonic Visualiser's CSV") << QByteArray("0.500000000,1\n1.000000000,2\n")
                                            << QList<double>{0.5, 1} << QList<int>{1, 2} << false;
    QTest::newRow("blanks and tabs around and between")
        << QByteArray("  0.5 \t  1  \n\t1.0\t\t2\t\n") << QList<double>{0.5, 1} << QList<int>{1, 2}
        << false;
    QTest::newRow("a comma with blanks")
        << QByteArray("0.5 , 1\n") << QList<double>{0.5} << QList<int>{1} << false;
    QTest::newRow("CR LF") << QByteArray("0.5\t1\r\n1.0\t2\r\n") << QList<double>{0.5, 1}
                           << QList<int>{1, 2} << false;
    QTest::newRow("blank lines, trailing too")
        << QByteArray("\n0.5\t1\n\n1.0\t2\n\n\r\n  \n") << QList<double>{0.5, 1} << QList<int>{1, 2}
        << false;
    QTest::newRow("comments, in any bytes")
        << QByteArray("# beats of \xe9t\xe9\n0.5\t1\n  # between\n1.0\t2\n")
        << QList<double>{0.5, 1} << QList<int>{1, 2} << false;
    // The literal is cut after the mark because a hexadecimal escape takes all the hex digits that
    // follow it: joined, the 0 of "0.5" would become part of \xbf.
    QTest::newRow("a byte order mark") << QByteArray("\xef\xbb\xbf"
                                                     "0.5\t1\n")
                                       << QList<double>{0.5} << QList<int>{1} << false;
    QTest::newRow("no final line feed")
        << QByteArray("0.5\t1\n1.0\t2") << QList<double>{0.5, 1} << QList<int>{1, 2} << false;
    // The beat of the bar may be written as a decimal number as long as its value is whole; 1.5 is
    // refused in refused_data().
    QTest::newRow("beats of the bar as 1.0, a sign")
        << QByteArray("+0.5\t1.0\n1\t+2.\n") << QList<double>{0.5, 1} << QList<int>{1, 2} << false;
    // Both ends are included: 86400 is 24 × 3600 seconds.
    QTest::newRow("a beat at 0 and one at 24 hours")
        << QByteArray("0\t1\n86400\t2\n") << QList<double>{0, 86400} << QList<int>{1, 2} << false;
    // Music may start anywhere in a bar, so a first beat numbered 12 and followed by 1 is
    // accepted. 12 is also the highest number allowed.
    QTest::newRow("bars of twelve")
        << QByteArray("1\t12\n2\t1\n") << QList<double>{1, 2} << QList<int>{12, 1} << false;
    // An empty text gives a grid without beats, which is not the same as a refusal, where there is
    // no grid at all.
    QTest::newRow("empty: no beat") << QByteArray() << QList<double>{} << QList<int>{} << false;
    QTest::newRow("comments only")
        << QByteArray("# nothing\n") << QList<double>{} << QList<int>{} << false;
    QTest::newRow("ours without beats")
        << QByteArray("# velmaro 43999fd6989e5e70\n# pas de pulsation trouvée\n") << QList<double>{}
        << QList<int>{} << true;
    // The mark is still there, but the last time went from 2.000 to 2.100 and no longer agrees
    // with it. The file then counts as the teacher's, which protects the edit from being
    // overwritten.
    QTest::newRow("ours edited by hand: the teacher's now")
        << QByteArray("# velmaro a0c25e3c3cfa3044\n0.500\t1\n1.000\t2\n1.500\t3\n2.100\t4\n")
        << QList<double>{0.5, 1, 1.5, 2.1} << QList<int>{1, 2, 3, 4} << false;
    // The mark counts only at the very first byte of the file. Here and in the next row the beats
    // are still read, but a byte order mark or a blank line ahead of it makes the file not ours.
    QTest::newRow("our mark after a byte order mark: not ours")
        << QByteArray("\xef\xbb\xbf") + FourBeatsText << QList<double>{0.5, 1, 1.5, 2}
        << QList<int>{1, 2, 3, 4} << false;
    QTest::newRow("our mark, not on the first line: not ours")
        << QByteArray("\n") + FourBeatsText << QList<double>{0.5, 1, 1.5, 2}
        << QList<int>{1, 2, 3, 4} << false;
}

void tst_BeatFile::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<double>, times);
    QFETCH(QList<int>, numbers);
    QFETCH(bool, ours);
    const Beats::ParsedBeats p = Beats::parseBeatText(text);
    // Checked before the grid is dereferenced below; a refusal shows its reason in the test log.
    QVERIFY2(p.grid, qPrintable(p.reason));
    QList<double> gotTimes;
    QList<int> gotNumbers;
    for (const Beat &b : p.grid->beats()) {
        gotTimes.append(b.time);
        gotNumbers.append(b.inBar);
    }
    QCOMPARE(gotTimes, times);
    QCOMPARE(gotNumbers, numbers);
    QCOMPARE(p.ours, ours);
    // The quick test of ownership must agree with the full parse in each of these rows.
    QCOMPARE(Beats::isOurText(text), ours);
}

void tst_BeatFile::refused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    // One byte over the limit, 4194305 in all. Line feeds alone would otherwise pass as blank
    // lines, so the size is the one thing wrong.
    QTest::newRow("larger than 4 MB") << QByteArray(4 * 1024 * 1024 + 1, '\n')
                                      << QStringLiteral("fichier trop grand (plus de 4 Mo)");
    // The length is given, here 8, because without it the array would end at the NUL.
    QTest::newRow("a NUL byte") << QByteArray("0.5\t1\n\0\n", 8)
                                << QStringLiteral("il contient un caractère nul");
    QTest::newRow("one field") << QByteArray("0.5\n") << QStringLiteral("ligne 1 illisible");
    QTest::newRow("three fields") << QByteArray("0.5\t1\t2\n")
                                  << QStringLiteral("ligne 1 illisible");
    QTest::newRow("a trailing comma")
        << QByteArray("0.5,1,\n") << QStringLiteral("ligne 1 illisible");
    // A comma separates fields, so "0,5" and then 1 make three fields: 0, 5 and 1.
    QTest::newRow("a decimal comma")
        << QByteArray("0,5\t1\n") << QStringLiteral("ligne 1 illisible");
    QTest::newRow("words") << QByteArray("0.5\t1\nbeat\tone\n")
                           << QStringLiteral("ligne 2 illisible");
    // C's strtod() takes nan, inf and hexadecimal such as 0x1p3, which is 8. None of them may pass
    // as a time.
    QTest::newRow("nan") << QByteArray("nan\t1\n") << QStringLiteral("ligne 1 illisible");
    QTest::newRow("inf") << QByteArray("inf\t1\n") << QStringLiteral("ligne 1 illisible");
    QTest::newRow("hexadecimal") << QByteArray("0x1p3\t1\n") << QStringLiteral("ligne 1 illisible");
    // Too large for a double, so the line is unreadable. 1e308 further down does fit in a double
    // and is refused for its range instead.
    QTest::newRow("beyond a double")
        << QByteArray("1e999\t1\n") << QStringLiteral("ligne 1 illisible");
    // A double could hold this, about 1.1e49, yet the line is called unreadable and not out of the
    // music.
    QTest::newRow("fifty digits") << QByteArray(50, '1') + "\t1\n"
                                  << QStringLiteral("ligne 1 illisible");
    QTest::newRow("an exponent without digits")
        << QByteArray("1e\t1\n") << QStringLiteral("ligne 1 illisible");
    QTest::newRow("a point alone") << QByteArray(".\t1\n") << QStringLiteral("ligne 1 illisible");
    QTest::newRow("bytes that are no number")
        << QByteArray("0.5\t1\xe9\n") << QStringLiteral("ligne 1 illisible");
    QTest::newRow("the line counts comments and blanks")
        << QByteArray("# c\n\n0.5\t1\nx\n") << QStringLiteral("ligne 4 illisible");
    QTest::newRow("a negative time")
        << QByteArray("-0.5\t1\n") << QStringLiteral("ligne 1 : temps hors de la musique");
    QTest::newRow("past 24 hours")
        << QByteArray("1e6\t1\n") << QStringLiteral("ligne 1 : temps hors de la musique");
    QTest::newRow("a huge number")
        << QByteArray("1e308\t1\n") << QStringLiteral("ligne 1 : temps hors de la musique");
    QTest::newRow("beat 0 of the bar")
        << QByteArray("0.5\t0\n")
        << QStringLiteral("ligne 1 : temps dans la mesure hors de 1 à 12");
    QTest::newRow("beat 13 of the bar")
        << QByteArray("0.5\t13\n")
        << QStringLiteral("ligne 1 : temps dans la mesure hors de 1 à 12");
    QTest::newRow("beat 1.5 of the bar")
        << QByteArray("0.5\t1.5\n")
        << QStringLiteral("ligne 1 : temps dans la mesure hors de 1 à 12");
    // Far beyond what an int holds. The range has to be checked on the double, since converting
    // such a value to int is undefined in C++.
    QTest::newRow("beat 1e300 of the bar")
        << QByteArray("0.5\t1e300\n")
        << QStringLiteral("ligne 1 : temps dans la mesure hors de 1 à 12");
    QTest::newRow("times going back")
        << QByteArray("1.0\t1\n0.5\t2\n") << QStringLiteral("ligne 2 : temps non croissant");
    // Times must strictly increase: an equal time is refused just as an earlier one is.
    QTest::newRow("the same time twice")
        << QByteArray("1.0\t1\n1.0\t2\n") << QStringLiteral("ligne 2 : temps non croissant");
    QTest::newRow("ours, then a bad line added") << FourBeatsText + "x\n"
                                                 << QStringLiteral("ligne 6 illisible");
}

void tst_BeatFile::refused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    const Beats::ParsedBeats p = Beats::parseBeatText(text);
    QVERIFY(!p.grid);
    // The reason has neither file name nor final full stop; the notices in lookUpAndWrite_data()
    // show it set into a sentence.
    QCOMPARE(p.reason, reason);
}

void tst_BeatFile::text_data()
{
    QTest::addColumn<Grid>("grid");
    QTest::addColumn<QByteArray>("text");
    // Rounded to the nearest millisecond: 0.0904 becomes 0.090 and 12.3456 becomes 12.346.
    QTest::newRow("to the millisecond")
        << Grid(QList<Beat>{{0.0904, 1}, {0.5, 2}, {12.3456, 3}})
        << QByteArray("# velmaro 40f20336251f6449\n0.090\t1\n0.500\t2\n12.346\t3\n");
    // The absence of a beat is written down as a comment under our mark, so a later look finds the
    // answer known and does not search again.
    QTest::newRow("no beat") << Grid()
                             << QByteArray("# velmaro 43999fd6989e5e70\n"
                                           "# pas de pulsation trouvée\n");
    // Two beats within a millisecond would read back as the same time: the second is left out.
    QTest::newRow("beats closer than a millisecond")
        << Grid(QList<Beat>{{1.0001, 1}, {1.0004, 2}, {2, 3}})
        << QByteArray("# velmaro 6120ddcbc2693ead\n1.000\t1\n2.000\t3\n");
}

void tst_BeatFile::text()
{
    QFETCH(Grid, grid);
    QFETCH(QByteArray, text);
    QCOMPARE(Beats::beatText(grid), text);
    QVERIFY(Beats::isOurText(text));
    // What is written must be accepted when read. In the last row 1.0001 and 1.0004 would both be
    // written 1.000, and the parser would refuse the second as not increasing.
    QVERIFY(Beats::parseBeatText(text).grid);
}

void tst_BeatFile::fileName_data()
{
    QTest::addColumn<QByteArray>("music");
    QTest::addColumn<QByteArray>("beats");
    QTest::newRow("a WAV") << QByteArray("/m/Valse_90.wav") << QByteArray("/m/Valse_90.beats");
    QTest::newRow("another file") << QByteArray("/m/Valse.mp3") << QByteArray("/m/Valse.beats");
    // Only a dot in the file's own name starts an extension; the one in the folder's name stays
    // untouched.
    QTest::newRow("no extension") << QByteArray("/m.d/Valse") << QByteArray("/m.d/Valse.beats");
    // The name is handled as bytes: 0xe9 alone is not valid UTF-8 and still has to reach the beat
    // file's name unchanged.
    QTest::newRow("a name that is not UTF-8")
        << QByteArray("/m/Caf\xe9.wav") << QByteArray("/m/Caf\xe9.beats");
}

void tst_BeatFile::fileName()
{
    QFETCH(QByteArray, music);
    QFETCH(QByteArray, beats);
    QCOMPARE(Beats::beatFileOf(music), beats);
}

// What is found beside Valse.wav, then what writing a grid there does to the disk.
void tst_BeatFile::lookUpAndWrite_data()
{
    // The first three columns set up the disk, those from status to notice are what lookUpBeats()
    // must answer, and refusal is what writeBeats() must return. The expected mayWrite has no
    // column: it is true when refusal is empty.
    QTest::addColumn<QString>("beside"); // "", "file", "folder", "fifo", "link"
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("beats");
    QTest::addColumn<bool>("ours");
    QTest::addColumn<bool>("analyse");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("refusal"); // empty: written

    const QString notOurs = QStringLiteral(
        "« Valse.beats » n'est pas remplacé : il n'a pas été fait par ce programme.");
    const QString notFile =
        QStringLiteral("« Valse.beats » n'est pas remplacé : ce n'est pas un fichier ordinaire.");
    QTest::newRow("none") << "" << QByteArray() << false << int(BeatLookup::Missing) << 0 << false
                          << true << ""
                          << "";
    // The text differs from the FourBeats written later, so a write that did nothing would be
    // caught.
    QTest::newRow("ours") << "file" << SlowerText << false << int(BeatLookup::Current) << 4 << true
                          << false << ""
                          << "";
    // A stale file gives no beats at all: the count is 0 although the text holds four.
    QTest::newRow("ours, stale: found again and replaced")
        << "file" << SlowerText << true << int(BeatLookup::Stale) << 0 << true << true << ""
        << "";
    QTest::newRow("ours, no beat: known")
        << "file" << QByteArray("# velmaro 43999fd6989e5e70\n# pas de pulsation trouvée\n") << false
        << int(BeatLookup::Current) << 0 << true << false << ""
        << "";
    QTest::newRow("the teacher's: read, never written")
        << "file" << TeachersText << false << int(BeatLookup::Current) << 3 << false << false << ""
        << notOurs;
    // Searching and writing are separate answers: new beats are wanted, but they can't go into
    // this file.
    QTest::newRow("the teacher's, stale: found again, not written")
        << "file" << TeachersText << true << int(BeatLookup::StaleNotOurs) << 0 << false << true
        << "« Valse.beats » ignoré : plus ancien que la musique." << notOurs;
    // The beats are still read, all four of them, but changing one digit broke the match with the
    // mark, so the file is no longer replaced.
    QTest::newRow("ours edited by hand")
        << "file" << QByteArray(SlowerText).replace("2.500", "2.600") << false
        << int(BeatLookup::Current) << 4 << false << false << "" << notOurs;
    // A file refused for its contents is not known to be ours, so it is left alone like the
    // teacher's. The length of 10 keeps the three NUL bytes in the array.
    QTest::newRow("NUL bytes") << "file" << QByteArray("0.5\t1\n\0\0\0\n", 10) << false
                               << int(BeatLookup::Refused) << 0 << false << true
                               << "« Valse.beats » ignoré : il contient un caractère nul."
                               << notOurs;
    QTest::newRow("5 MB") << "file" << QByteArray(5 * 1024 * 1024, '1') << false
                          << int(BeatLookup::Refused) << 0 << false << true
                          << "« Valse.beats » ignoré : fichier trop grand (plus de 4 Mo)."
                          << notOurs;
    QTest::newRow("times going back")
        << "file" << QByteArray("1\t1\n2\t2\n1.5\t3\n") << false << int(BeatLookup::Refused) << 0
        << false << true << "« Valse.beats » ignoré : ligne 3 : temps non croissant." << notOurs;
    QTest::newRow("a folder") << "folder" << QByteArray() << false << int(BeatLookup::Refused) << 0
                              << false << true
                              << "« Valse.beats » ignoré : ce n'est pas un fichier ordinaire."
                              << notFile;
    // Opening a fifo for reading normally blocks until something writes to it, so the lookup has
    // to recognise it without waiting, or this row would hang.
    QTest::newRow("a fifo") << "fifo" << QByteArray() << false << int(BeatLookup::Refused) << 0
                            << false << true
                            << "« Valse.beats » ignoré : ce n'est pas un fichier ordinaire."
                            << notFile;
    // Reading follows the link and finds three beats; writing is refused, since the link itself is
    // not an ordinary file.
    QTest::newRow("a link to the teacher's file")
        << "link" << TeachersText << false << int(BeatLookup::Current) << 3 << false << false << ""
        << notFile;
}

void tst_BeatFile::lookUpAndWrite()
{
    QFETCH(QString, beside);
    QFETCH(QByteArray, contents);
    QFETCH(bool, stale);
    QFETCH(int, status);
    QFETCH(int, beats);
    QFETCH(bool, ours);
    QFETCH(bool, analyse);
    QFETCH(QString, notice);
    QFETCH(QString, refusal);

    Folder f;
    QVERIFY(f.ready());
    const QByteArray target = f.root + "elsewhere.txt";
    if (beside == "file") {
        QVERIFY(write(f.beats, contents));
    } else if (beside == "folder") {
        QCOMPARE(::mkdir(f.beats.constData(), 0755), 0);
    } else if (beside == "fifo") {
        QCOMPARE(::mkfifo(f.beats.constData(), 0644), 0);
    } else if (beside == "link") {
        QVERIFY(write(target, contents));
        // The link is relative, so it resolves from its own folder and not from the directory the
        // test runs in.
        QCOMPARE(::symlink("elsewhere.txt", f.beats.constData()), 0);
    }
    // Ten seconds before the music makes the file stale, ten after makes it current. This comes
    // after the contents are written, which would change the date.
    if (!beside.isEmpty())
        QVERIFY(setTime(f.beats, f.musicTime + (stale ? -10 : 10)));
    // Taken once the set-up is done, so that the link's target is part of the list.
    const QStringList before = f.names();

    const BeatLookup found = Beats::lookUpBeats(f.wav);
    QCOMPARE(int(found.status), status);
    QCOMPARE(found.grid.size(), beats);
    QCOMPARE(found.ours, ours);
    QCOMPARE(found.analyse, analyse);
    // The lookup's promise is checked against what writeBeats() really does just below.
    QCOMPARE(found.mayWrite, refusal.isEmpty());
    QCOMPARE(found.notice, notice);

    // Called even when mayWrite is false: writeBeats() has to refuse by itself and not count on
    // its caller having looked.
    const QString failure = Beats::writeBeats(f.wav, FourBeats);
    QCOMPARE(failure, refusal);
    if (refusal.isEmpty()) {
        QCOMPARE(read(f.beats), FourBeatsText);
        QCOMPARE(int(Beats::lookUpBeats(f.wav).status), int(BeatLookup::Current));
        QCOMPARE(Beats::lookUpBeats(f.wav).grid, Beats::parseBeatText(FourBeatsText).grid);
    } else if (beside == "file") {
        QCOMPARE(read(f.beats), contents);
    } else if (beside == "link") {
        struct stat st;
        // lstat() looks at the link and not at its target. Renaming a new file over it would have
        // removed the link, and writing through it would have changed the target; both are ruled
        // out here.
        QCOMPARE(::lstat(f.beats.constData(), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(read(target), contents);
    }
    // Nothing else in the folder: no temporary file left behind.
    QStringList after = before;
    // The row with nothing beside the music is the one that gains a name; a replaced file keeps
    // the same list.
    if (beside.isEmpty())
        after = QStringList{"Valse.beats", "Valse.wav"};
    QCOMPARE(f.names(), after);
}

// A WAV file dated in the future (copied from a machine whose clock is ahead): the beat file
// written now takes its date, and is not stale.
void tst_BeatFile::musicDatedInTheFuture()
{
    Folder f;
    // Set before ready(), which dates the WAV with it.
    f.musicTime = ::time(nullptr) + 3600;
    QVERIFY(f.ready());
    QCOMPARE(Beats::writeBeats(f.wav, FourBeats), QString());
    // Dated now, the beat file would be an hour older than its music and count as stale at once.
    // Seconds are enough, as setTime() sets whole ones.
    QCOMPARE(modified(f.beats).tv_sec, f.musicTime);
    QCOMPARE(int(Beats::lookUpBeats(f.wav).status), int(BeatLookup::Current));
}

void tst_BeatFile::lockedFolder()
{
    Folder f;
    QVERIFY(f.ready());
    // Declared after the folder, so it is destroyed before the temporary folder is removed.
    LockedFolder lock(f.root, LockedFolder::ReadOnly);
    if (!lock.isLocked())
        QSKIP("this file system cannot lock a folder");
    QCOMPARE(Beats::writeBeats(f.wav, FourBeats),
             QStringLiteral("Impossible d'enregistrer « Valse.beats » : vous n'avez pas le droit "
                            "d'écrire dans ce dossier."));
    // A failed write leaves nothing behind, not even a hidden temporary file.
    QCOMPARE(f.names(), QStringList{"Valse.wav"});
}

// The beat file of Valse_80.wav from Valse.wav's: scaled when it is current and reads, ours.
void tst_BeatFile::carry_data()
{
    QTest::addColumn<QByteArray>("source"); // "(none)": no beat file
    QTest::addColumn<bool>("stale");
    QTest::addColumn<QByteArray>("carried"); // empty: nothing carried
    QTest::newRow("ours") << FourBeatsText << false << SlowerText;
    // The source has no mark and writes 0.5 where we write 0.500. The result is still SlowerText
    // to the byte, because the copy is written afresh from the scaled grid.
    QTest::newRow("the teacher's: the copy is ours")
        << QByteArray("0.5\t1\n1.0\t2\n1.5\t3\n2.0\t4\n") << false << SlowerText;
    // There are no times to scale, so the text is the same at any speed.
    QTest::newRow("no beat") << QByteArray(
        "# velmaro 43999fd6989e5e70\n# pas de pulsation trouvée\n")
                             << false
                             << QByteArray("# velmaro 43999fd6989e5e70\n"
                                           "# pas de pulsation trouvée\n");
    // In this row and the next two nothing is carried, and that is no failure: prepare() and
    // place() still return an empty message.
    QTest::newRow("stale: nothing") << FourBeatsText << true << QByteArray();
    QTest::newRow("refused: nothing") << QByteArray("1\t1\n0\t2\n") << false << QByteArray();
    QTest::newRow("none: nothing") << QByteArray("(none)") << false << QByteArray();
}

void tst_BeatFile::carry()
{
    QFETCH(QByteArray, source);
    QFETCH(bool, stale);
    QFETCH(QByteArray, carried);
    Folder f;
    QVERIFY(f.ready());
    if (source != "(none)") {
        QVERIFY(write(f.beats, source));
        QVERIFY(setTime(f.beats, f.musicTime + (stale ? -10 : 10)));
    }
    const QByteArray variant = f.root + "Valse_80.wav";
    const QByteArray variantBeats = f.root + "Valse_80.beats";

    Beats::BeatCarry carry;
    // At 80 % of the speed the times are divided by 0.8: 0.5 becomes 0.625 and 2.0 becomes 2.5.
    QCOMPARE(carry.prepare(f.wav, variant, 80), QString());
    QCOMPARE(carry.carries(), !carried.isEmpty());
    // The render writes the variant; its beat file takes its name just before it.
    QVERIFY(writeWav(variant, WavSpec{}, [](int64_t, int) { return 0.0; }));
    // prepare() must not show anything under the final name; the beat file appears there with
    // place().
    QVERIFY(!QFile::exists(QFile::decodeName(variantBeats)));
    QCOMPARE(carry.place(), QString());
    if (carried.isEmpty()) {
        QVERIFY(!QFile::exists(QFile::decodeName(variantBeats)));
        // With nothing placed there is nothing to look up or undo.
        return;
    }
    QCOMPARE(read(variantBeats), carried);
    // The beats were prepared before the variant's WAV was written, yet the placed file must not
    // count as older than it.
    QCOMPARE(int(Beats::lookUpBeats(variant).status), int(BeatLookup::Current));
    QVERIFY(Beats::lookUpBeats(variant).ours);
    const QStringList names = f.names();
    // The filter keeps names containing this text, and names() lists hidden files, so a temporary
    // file left after place() would show.
    QCOMPARE(names.filter(".velmaro-"), QStringList());
    // Takes the placed file away again, so that no beat file stays behind for a variant given up.
    carry.undo();
    QVERIFY(!QFile::exists(QFile::decodeName(variantBeats)));
}

// A beat file already where the variant's goes (from an earlier variant of that name).
void tst_BeatFile::carryPlaced_data()
{
    QTest::addColumn<QByteArray>("there");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("ours: replaced") << FourBeatsText << QString() << SlowerText;
    QTest::newRow("the teacher's: left as it is")
        << TeachersText
        << QStringLiteral("« Valse_80.beats » existe déjà et n'a pas été fait par ce programme : "
                          "il est laissé tel quel.")
        << TeachersText;
}

void tst_BeatFile::carryPlaced()
{
    QFETCH(QByteArray, there);
    QFETCH(QString, failure);
    QFETCH(QByteArray, after);
    Folder f;
    QVERIFY(f.ready());
    QVERIFY(write(f.beats, FourBeatsText));
    // Makes the source's beat file current; a stale one would carry nothing and place() would have
    // nothing to decide.
    QVERIFY(setTime(f.beats, f.musicTime + 10));
    const QByteArray variantBeats = f.root + "Valse_80.beats";
    QVERIFY(write(variantBeats, there));

    Beats::BeatCarry carry;
    // prepare() succeeds even with the teacher's file in the way: the refusal comes from place().
    QCOMPARE(carry.prepare(f.wav, f.root + "Valse_80.wav", 80), QString());
    QCOMPARE(carry.place(), failure);
    QCOMPARE(read(variantBeats), after);
    // Checked while carry is still alive, so the prepared file must be gone once place() returns,
    // also when it refuses. The variant's WAV is absent because this test never writes it.
    QCOMPARE(f.names(), (QStringList{"Valse.beats", "Valse.wav", "Valse_80.beats"}));
}

QTEST_GUILESS_MAIN(tst_BeatFile)
#include "tst_beatfile.moc"
