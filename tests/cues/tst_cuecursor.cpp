// SPDX-License-Identifier: GPL-3.0-or-later
#include "cues/cuecursor.h"

#include "cueexample.h"
#include "fixture.h"

#include <QTest>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A caption as the cursor yields it, or as the title is given it: a time, then the text.
using Cue = QPair<int, QByteArray>;
using Cues = QList<Cue>;

// How the cue file of a row is put on disk.
enum Source { File, Missing, Folder, Unreadable, Fifo, LinkLoop, ReadError };

// The first n letters of a..z repeated, so that where a long line was cut shows.
QByteArray letters(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += char('a' + i % 26);
    return out;
}

// A line of n characters that begins with the time 12.
QByteArray timedLine(int n)
{
    // The time and its blank take three of the n characters, so timedLine(253) carries
    // letters(250). n must be at least 3.
    return "12 " + letters(n - 3);
}

// Tick positions every 100 ms from..to; Rewind between them puts the cursor back to its start.
constexpr int Rewind = -1;
// Both ends are included when they lie on the 100 ms grid: ticks(10100, 12400) gives 24 positions.
QList<int> ticks(int from, int to)
{
    QList<int> out;
    for (int p = from; p <= to; p += 100)
        out << p;
    return out;
}

// The system calls below take the path as it stands, relative to the current folder, so the tree
// must be the current folder by then. The contents matter to the File and Unreadable sources
// alone.
void putCueFile(Source source, const QByteArray &path, const QByteArray &contents,
                TreeFixture &tree)
{
    switch (source) {
    case File:
        tree.add(path, contents);
        break;
    case Missing:
        break;
    case Folder:
        tree.addFolder(path + '/');
        break;
    case Unreadable:
        // Mode 000 does not stop root, for whom the open would succeed and the row would test an
        // ordinary file.
        if (::geteuid() == 0)
            QSKIP("root reads a file of mode 000");
        tree.add(path, contents);
        QCOMPARE(::chmod(path.constData(), 0), 0);
        break;
    case Fifo:
        // A plain open for reading waits until some process opens the pipe for writing, and none
        // does here, so a load that waited would hang the test.
        QCOMPARE(::mkfifo(path.constData(), 0644), 0);
        break;
    case LinkLoop:
        QCOMPARE(::symlink(path.constData(), path.constData()), 0);
        break;
    case ReadError:
        // Opens, then fails at the first read: the first page of memory is never mapped.
        QCOMPARE(::symlink("/proc/self/mem", path.constData()), 0);
        break;
    }
}

} // namespace

// The cursor under test is global state (Textes, Numero_texte, Temps_texte, Texte and the rest),
// so whatever one test loads is still there for the next unless it is reset.
class tst_CueCursor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so every row starts from an
    // empty cursor.
    void init() { resetCueCursor(); }
    void cleanupTestCase() { resetCueCursor(); }

    void startOfRun();
    void cueFile_data();
    void cueFile();
    void release_data();
    void release();
    void positionReadForEachTest();
};

// The state is dirtied first, so that the checks prove a reset: even a load that fails leaves
// Textes holding a list and Temps_texte at INT_MAX.
void tst_CueCursor::startOfRun()
{
    Charge_textes("missing.txt");
    Texte = "x";
    resetCueCursor();
    QVERIFY(!Textes.has_value());
    QCOMPARE(Textes_charges, false);
    QCOMPARE(Nombre_textes, 0);
    QCOMPARE(Numero_texte, 0);
    QCOMPARE(Temps_texte, 0);
    QVERIFY(Texte.isEmpty());
}

// The times in the files are tenths of a second and the expected ones milliseconds: 15 gives 1500.
// A line without a time gets 0. The terminator that ends a loaded list is left out of these rows,
// since cueFile() checks it apart.
void tst_CueCursor::cueFile_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<Cues>("expected");

    QTest::newRow("missing") << int(Missing) << QByteArray() << false << Cues();
    QTest::newRow("unreadable") << int(Unreadable) << QByteArray("1 a\n") << false << Cues();
    QTest::newRow("folder") << int(Folder) << QByteArray() << false << Cues();
    QTest::newRow("fifo, which would block") << int(Fifo) << QByteArray() << false << Cues();
    QTest::newRow("link loop") << int(LinkLoop) << QByteArray() << false << Cues();
    // Loaded is true here because the open succeeds. The failed read then leaves a list with
    // nothing but its terminator, the same as for an empty file.
    QTest::newRow("read error") << int(ReadError) << QByteArray() << true << Cues();
    QTest::newRow("empty") << int(File) << QByteArray() << true << Cues();

    QTest::newRow("worked example")
        << int(File) << WorkedExample << true << Cues{{0, "Bonjour"},     {8000, "Un, deux, trois"},
                                                      {12300, "Tournez"}, {0, "Et on recommence"},
                                                      {20000, ""},        {25000, "*"}};
    QTest::newRow("LF") << int(File) << QByteArray("1 a\n2 b\n") << true
                        << Cues{{100, "a"}, {200, "b"}};
    QTest::newRow("CR LF") << int(File) << QByteArray("1 a\r\n2 b\r\n") << true
                           << Cues{{100, "a"}, {200, "b"}};
    QTest::newRow("no final LF") << int(File) << QByteArray("1 a\n2 b") << true
                                 << Cues{{100, "a"}, {200, "b"}};
    // One CR goes with the LF after it, so "c\r\r\n" keeps its first CR. The CR at the very end
    // has no LF behind it and makes an entry of its own.
    QTest::newRow("CR kept unless before LF")
        << int(File) << QByteArray("1 a\rb\n3 c\r\r\n\r") << true
        << Cues{{100, "a\rb"}, {300, "c\r"}, {0, "\r"}};
    // The LF that ends the file opens no further entry: the two at the end close "2 b" and one
    // empty line.
    QTest::newRow("empty lines are entries") << int(File) << QByteArray("1 a\n\n2 b\n\n") << true
                                             << Cues{{100, "a"}, {0, ""}, {200, "b"}, {0, ""}};

    QTest::newRow("253 characters") << int(File) << timedLine(253) + '\n'
                                    << true << Cues{{1200, letters(250)}};
    // CR LF counts as a single character towards the length, otherwise the LF would be left over
    // as an empty entry, as in the next row.
    QTest::newRow("253 characters, CR LF") << int(File) << timedLine(253) + "\r\n"
                                           << true << Cues{{1200, letters(250)}};
    // An entry takes at most 254 characters, its LF included. Here the text fills all 254, and the
    // LF left behind reads as an empty line.
    QTest::newRow("254 characters") << int(File) << timedLine(254) + '\n'
                                    << true << Cues{{1200, letters(251)}, {0, ""}};
    QTest::newRow("254 characters, no final LF")
        << int(File) << timedLine(254) << true << Cues{{1200, letters(251)}};
    // The cut leaves one letter over, which has no time in front of it and so becomes an entry at
    // 0.
    QTest::newRow("255 characters")
        << int(File) << timedLine(255) + '\n'
        << true << Cues{{1200, letters(251)}, {0, letters(252).mid(251)}};
    QTest::newRow("300 characters")
        << int(File) << timedLine(300) + '\n'
        << true << Cues{{1200, letters(251)}, {0, letters(297).mid(251)}};

    // The leading blanks and tab are dropped, yet the number stays in the text and the time is 0.
    // In the next row, with only tabs in front, the number is read.
    QTest::newRow("blank, tab, blank before the number")
        << int(File) << QByteArray(" \t 15 x") << true << Cues{{0, "15 x"}};
    QTest::newRow("tabs, number, tab, blank")
        << int(File) << QByteArray("\t\t15\t x") << true << Cues{{1500, " x"}};
    QTest::newRow("trailing blanks kept")
        << int(File) << QByteArray("1 a  \n") << true << Cues{{100, "a  "}};
    QTest::newRow("letters right after the number")
        << int(File) << QByteArray("15abc") << true << Cues{{1500, "abc"}};
    QTest::newRow("signs") << int(File) << QByteArray("-5 x\n+5 x\n") << true
                           << Cues{{0, "-5 x"}, {0, "+5 x"}};
    // The number ends at the first character that is not a digit, so the time is 1 and the point
    // stays in the text.
    QTest::newRow("decimal point")
        << int(File) << QByteArray("1.5 x") << true << Cues{{100, ".5 x"}};
    QTest::newRow("leading zeros") << int(File) << QByteArray("007 x") << true << Cues{{700, "x"}};
    QTest::newRow("time only") << int(File) << QByteArray("200\n") << true << Cues{{20000, ""}};
    // 21474836 × 100 is 2147483600, just under INT_MAX (2147483647). One tenth more would be
    // 2147483700, which the next row expects held at INT_MAX.
    QTest::newRow("largest time that fits")
        << int(File) << QByteArray("21474836 x") << true << Cues{{2147483600, "x"}};
    QTest::newRow("beyond 32 bits")
        << int(File) << QByteArray("21474837 x\n99999999999999999999999 y\n") << true
        << Cues{{INT_MAX, "x"}, {INT_MAX, "y"}};

    // The mark's three bytes come before the digits, so the line does not begin with a number. The
    // literal is in two parts because a hex escape takes in every hex digit that follows, and
    // would swallow the 12.
    QTest::newRow("byte-order mark") << int(File)
                                     << QByteArray("\xEF\xBB\xBF"
                                                   "12 Bonjour\n")
                                     << true
                                     << Cues{{0,
                                              "\xEF\xBB\xBF"
                                              "12 Bonjour"}};
    // Every byte twice over: a NUL first, the line feed at 0x0A, the second run cut at 254.
    QTest::newRow("binary") << int(File) << bytes(0, 255) + bytes(0, 255) << true
                            << Cues{{0, bytes(0, 9)},
                                    {0, bytes(11, 255) + bytes(0, 8)},
                                    {0, ""},
                                    {0, bytes(11, 255)}};
}

// What the cursor yields, entry after entry, from the load to the end of the list.
void tst_CueCursor::cueFile()
{
    QFETCH(int, source);
    QFETCH(QByteArray, contents);
    QFETCH(bool, loaded);
    QFETCH(Cues, expected);

    TreeFixture tree;
    QVERIFY(tree.isValid());
    const QByteArray path = "Valses/Valse lente.txt";
    tree.addFolder("Valses/");
    putCueFile(Source(source), path, contents, tree);

    // The load also places the cursor on the first entry, which is why the loop below reads before
    // it steps.
    Charge_textes(path);
    QCOMPARE(Textes_charges, loaded);
    QVERIFY(Textes.has_value());
    QCOMPARE(Textes->Count(), Nombre_textes);
    Cues yielded;
    for (int i = 0; i < Nombre_textes; ++i) {
        yielded << Cue(Temps_texte, Texte);
        Texte_suivant();
    }
    if (loaded) {
        QVERIFY(!yielded.isEmpty());
        // The terminator has an empty text and counts in Nombre_textes. Taking it off leaves only
        // the entries from the file.
        QCOMPARE(yielded.takeLast(), Cue(1677721500, ""));
    } else {
        QCOMPARE(Nombre_textes, 0);
    }
    QCOMPARE(yielded, expected);
    QCOMPARE(Numero_texte, Nombre_textes);
    // Past the end the time is INT_MAX. No int position is greater, so nothing more can fall due,
    // and the same holds after a load that failed.
    QCOMPARE(Temps_texte, INT_MAX);
}

void tst_CueCursor::release_data()
{
    QTest::addColumn<QByteArray>("contents"); // a null text: no cue file
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<Cues>("shown");

    // A caption is due once the position is beyond its time, not at it: 8000 shows at 8100. At
    // 12400 both "Tournez" (12300) and the untimed line after it are due, and the title gets only
    // the last.
    QTest::newRow("worked example, from the beginning") << WorkedExample << ticks(100, 26000)
                                                        << Cues{{100, "Bonjour"},
                                                                {8100, "Un, deux, trois"},
                                                                {12400, "Et on recommence"},
                                                                {20100, ""},
                                                                {25100, "*"}};
    QTest::newRow("worked example, from 22 s")
        << WorkedExample << ticks(22000, 26000) << Cues{{22000, ""}, {25100, "*"}};
    // The tick at 10000 shows nothing, since the cursor already waits at 25000. Only after the
    // rewind does 10100 pass the entries at 0 and 8000 again and show the second.
    QTest::newRow("worked example, back to 10 s")
        << WorkedExample << ticks(100, 21000) + QList<int>{10000, Rewind} + ticks(10100, 12400)
        << Cues{{100, "Bonjour"}, {8100, "Un, deux, trois"},  {12400, "Et on recommence"},
                {20100, ""},      {10100, "Un, deux, trois"}, {12400, "Et on recommence"}};
    QTest::newRow("missing cue file") << QByteArray() << ticks(100, 1000) << Cues();
    // The loop ends after the terminator too, at a position that no music reaches.
    QTest::newRow("empty cue file, then past the terminator")
        << QByteArray("") << ticks(100, 1000) + QList<int>{INT_MAX, INT_MAX} << Cues{{INT_MAX, ""}};
    // Entries are released in file order, without sorting. The time of b is held at INT_MAX, which
    // no position exceeds, so c is never reached although its 200 ms are long past.
    QTest::newRow("a time beyond 32 bits holds back what follows")
        << QByteArray("1 a\n99999999999 b\n2 c\n") << QList<int>{200, 300, INT_MAX}
        << Cues{{200, "a"}};

    // These lines have no time, so all are due at the first tick. The loop makes one more than a
    // tick may release, and that one has to wait for the second tick.
    QByteArray many;
    for (int i = 0; i <= MaxCaptionsPerTick; ++i)
        many += 'x' + QByteArray::number(i) + '\n';
    QTest::newRow("more captions due than one tick releases")
        << many << QList<int>{100, 200, 300}
        << Cues{{100, 'x' + QByteArray::number(MaxCaptionsPerTick - 1)},
                {200, 'x' + QByteArray::number(MaxCaptionsPerTick)}};
}

// Tick by tick, as the player's clock passes the positions: what the title is given, and when.
void tst_CueCursor::release()
{
    QFETCH(QByteArray, contents);
    QFETCH(QList<int>, positions);
    QFETCH(Cues, shown);

    TreeFixture tree;
    QVERIFY(tree.isValid());
    // The test is for null, not for empty: QByteArray("") is empty but not null, and must still
    // put an empty file on disk.
    if (!contents.isNull())
        tree.add("Valse lente.txt", contents);
    Charge_textes("Valse lente.txt");

    Cues titles;
    for (int position : positions) {
        if (position == Rewind) {
            rewindCaptions();
            continue;
        }
        releaseDueCaptions([&] { return position; },
                           [&](const QByteArray &text) { titles << Cue(position, text); });
    }
    QCOMPARE(titles, shown);
}

void tst_CueCursor::positionReadForEachTest()
{
    TreeFixture tree;
    QVERIFY(tree.isValid());
    tree.add("Valse.txt", "1 a\n2 b\n3 c\n");
    Charge_textes("Valse.txt");

    // The music plays on while the tick releases: each test sees the position of its own moment.
    const QList<int> readings{150, 250, 250, 350, 400};
    int reads = 0;
    QByteArrayList titles;
    const auto position = [&] { return readings.at(reads++); };
    const auto show = [&](const QByteArray &text) { titles << text; };
    releaseDueCaptions(position, show);
    QCOMPARE(reads, 3);
    QCOMPARE(titles, QByteArrayList{"b"});
    releaseDueCaptions(position, show);
    QCOMPARE(reads, 5);
    QCOMPARE(titles, (QByteArrayList{"b", "c"}));
}

QTEST_GUILESS_MAIN(tst_CueCursor)
#include "tst_cuecursor.moc"
