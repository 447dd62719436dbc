// SPDX-License-Identifier: GPL-3.0-or-later
// velmaro-variants as a user runs it: files made, messages and exit status, the progress bar on
// a terminal only, and a kill that leaves no half file.
#include "fixture.h"
#include "wavfile.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <csignal>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Runs the built program as a child process and judges it from outside, by its exit status, its
// output streams and the files in the folder. The tests that look at files first create a
// TreeFixture, write small sound and cue files by relative name, start the child in that same
// folder and compare the listing with an expected one. Rows in the _data functions feed the test
// of the same name. Plain cases go through run(), which blocks until the child ends; tests that
// need a terminal, a signal or a redirected output drive their own QProcess.
const QString Program = QStringLiteral(VELMARO_VARIANTS);

// Writes a mono sine at 22050 Hz, so 11025 frames make half a second. The step of 0.06 radian a
// frame gives about 210 Hz, and the peak of 0.4 stays well below full scale.
bool writeTone(const QByteArray &path, int frames, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
{
    return writeWav(path, WavSpec{frames, 22050, 1, format},
                    [](int64_t i, int) { return 0.4 * std::sin(double(i) * 0.06); });
}

// A minute of stereo, long enough to be caught at work: about ten seconds to render at 25 %
// under the sanitizers.
bool writeLongMusic(const QByteArray &path)
{
    // The two channels differ in pitch: the step is 0.06 radian a frame on channel 0 and 0.07 on
    // channel 1.
    return writeWav(path, WavSpec{60 * 44100, 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                    [](int64_t i, int c) { return 0.3 * std::sin(double(i) * (0.06 + c * 0.01)); });
}

// What one finished child left. A status of -1 means there was no exit code to read, which no row
// of commandLine_data or ownWords_data expects, so such a run fails its comparison.
struct Run
{
    int status = -1;
    QByteArray out, err;
};

// Starts the program without a shell, so blanks and signs in an argument reach it untouched, and
// waits at most two minutes. A child that does not start or does not end in time gives the default
// Run, with status -1 and no text; one that crashes gives -1 with whatever it had written.
Run run(const QStringList &arguments)
{
    QProcess p;
    p.start(Program, arguments);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The names a listing shows, hidden ones left out.
QByteArrayList visible(const QByteArrayList &files)
{
    // The test for "/." catches a hidden name inside a folder, as in "Valses/.x", which the first
    // test alone would let through. The order of the listing is kept.
    QByteArrayList out;
    for (const QByteArray &f : files)
        if (!f.startsWith('.') && !f.contains("/."))
            out << f;
    return out;
}

} // namespace

// Qt Test calls the private slots one by one and runs a test once for each row of its _data
// function, so a new test needs only a slot here and, if it has rows, a slot of the same name
// ending in _data.
class tst_VariantsCli : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void progressOnATerminal();
    void stopped_data();
    void stopped();
    void fullOutput_data();
    void fullOutput();
    void ownWords_data();
    void ownWords();
    void interruptedAfterOne();
};

void tst_VariantsCli::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("err");
    // The rows follow three exit statuses: 0 when all was done, 1 when a file could not be read or
    // made, 2 when the command line itself is wrong. With 2 the folder is unchanged and the
    // message ends with tryHelp.
    QTest::addColumn<QByteArrayList>("files"); // what the folder holds afterwards
    // These names must match what commandLine() puts in the folder, in byte order: "Valse_100"
    // comes before "Valse_90" since '1' sorts before '9'. The empty folder Valses is not listed,
    // as only files are.
    const QByteArrayList before{"Musique.flac", "Notes.wav", "Valse_100.txt", "Valse_100.wav",
                                "Valse_90.wav"};
    const QByteArray tryHelp = "Try 'velmaro-variants --help' for more information.\n";
    // Takes its list by value, adds the files present from the start and sorts again, so rows may
    // give new files in whatever order.
    auto with = [&](QByteArrayList more) {
        more += before;
        std::sort(more.begin(), more.end());
        return more;
    };
    QTest::newRow("two variants, their cue files too")
        << QStringList{"--tempo", "80", "--tempo=120", "Valse_100.wav"} << 0 << QByteArray()
        << with({"Valse_80.wav", "Valse_80.txt", "Valse_120.wav", "Valse_120.txt"});
    QTest::newRow("a name of one's own")
        << QStringList{"-t", "80", "-n", "lente", "Valse_100.wav"} << 0 << QByteArray()
        << with({"Valse_lente.wav", "Valse_lente.txt"});
    // The refused variant gets no cue file either: Valse_90.txt is absent from the expected list,
    // while 110 is made in full although it comes after the failure.
    QTest::newRow("one name taken, the other made")
        << QStringList{"-t", "90", "-t", "110", "Valse_100.wav"} << 1
        << QByteArray("velmaro-variants: Valse_90.wav: File exists; not replaced\n")
        << with({"Valse_110.wav", "Valse_110.txt"});
    // One rule for every tempo that cannot be: a wrong command line, before any work.
    QTest::newRow("a tempo out of range")
        << QStringList{"-t", "401", "Valse_100.wav"} << 2
        << "velmaro-variants: invalid tempo '401': tempo must be from 25 to 400 percent\n" + tryHelp
        << before;
    // The tempo of 80 is valid and comes first, yet Valse_80.wav must not appear: all tempi are
    // checked before one is rendered.
    QTest::newRow("a tempo out of range beside a good one")
        << QStringList{"-t", "80", "-t", "24", "Valse_100.wav"} << 2
        << "velmaro-variants: invalid tempo '24': tempo must be from 25 to 400 percent\n" + tryHelp
        << before;
    QTest::newRow("a blank before a tempo")
        << QStringList{"-t", " 80", "Valse_100.wav"} << 2
        << "velmaro-variants: invalid tempo ' 80'\n" + tryHelp << before;
    QTest::newRow("a blank after a tempo")
        << QStringList{"-t", "80 ", "Valse_100.wav"} << 2
        << "velmaro-variants: invalid tempo '80 '\n" + tryHelp << before;
    QTest::newRow("a signed tempo")
        << QStringList{"-t", "+80", "Valse_100.wav"} << 2
        << "velmaro-variants: invalid tempo '+80'\n" + tryHelp << before;
    // Unlike a bad tempo, a bad name counts as a failure for that file: status 1, and no hint
    // about --help.
    QTest::newRow("a name with a slash")
        << QStringList{"-t", "80", "--name", "a/b", "Valse_100.wav"} << 1
        << QByteArray("velmaro-variants: Valse_a/b.wav: a variant name cannot hold '/'\n")
        << before;
    // The expected text stops before the end of the line because commandLine() compares only the
    // beginning of standard error.
    QTest::newRow("not audio") << QStringList{"-t", "80", "Notes.wav"} << 1
                               << QByteArray("velmaro-variants: Notes.wav: not an audio file")
                               << before;
    QTest::newRow("missing") << QStringList{"-t", "80", "Absent.wav"} << 1
                             << QByteArray("velmaro-variants: Absent.wav: No such file or "
                                           "directory\n")
                             << before;
    // An import turns the FLAC into a WAV of the same base name. Valse_100.txt stays where it is:
    // no cue file is expected in Valses.
    QTest::newRow("imports") << QStringList{"--import", "Musique.flac", "Valse_100.wav", "--into",
                                            "Valses"}
                             << 0 << QByteArray()
                             << with({"Valses/Musique.wav", "Valses/Valse_100.wav"});
    // The file that fails comes first, so the row also proves that the import goes on to the next
    // one. It takes the short options and a folder name with a final slash as well.
    QTest::newRow("an import that is not audio")
        << QStringList{"-i", "Notes.wav", "Musique.flac", "-o", "Valses/"} << 1
        << QByteArray("velmaro-variants: Notes.wav: not an audio file")
        << with({"Valses/Musique.wav"});
    QTest::newRow("no tempo") << QStringList{"Valse_100.wav"} << 2
                              << "velmaro-variants: missing --tempo PERCENT\n" + tryHelp << before;
    QTest::newRow("no file") << QStringList{"-t", "80"} << 2
                             << "velmaro-variants: missing file operand\n" + tryHelp << before;
    QTest::newRow("a tempo that is no number")
        << QStringList{"-t", "lent", "Valse_100.wav"} << 2
        << "velmaro-variants: invalid tempo 'lent'\n" + tryHelp << before;
    // The name takes the place of the tempo in the file name, as in Valse_lente.wav, so both
    // variants here would be Valse_x.wav.
    QTest::newRow("a name for two tempi")
        << QStringList{"-t", "80", "-t", "90", "-n", "x", "Valse_100.wav"} << 2
        << "velmaro-variants: --name goes with a single --tempo\n" + tryHelp << before;
    QTest::newRow("an unknown option")
        << QStringList{"--vite", "Valse_100.wav"} << 2
        << "velmaro-variants: unrecognized option '--vite'\n" + tryHelp << before;
    QTest::newRow("an import without a folder")
        << QStringList{"--import", "Musique.flac"} << 2
        << "velmaro-variants: --import needs --into FOLDER\n" + tryHelp << before;
    QTest::newRow("help") << QStringList{"--help"} << 0 << QByteArray() << before;
}

void tst_VariantsCli::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, err);
    QFETCH(QByteArrayList, files);
    // The fixture has to come before the files, which are written by relative name into its
    // folder.
    TreeFixture tree({"Valses/", "Notes.wav"});
    tree.add("Notes.wav", "0 pas du son\n");
    QVERIFY(writeTone("Valse_100.wav", 11025));
    // A hundred frames are enough: this file is there only to occupy the name that the tempo of 90
    // would take.
    QVERIFY(writeTone("Valse_90.wav", 100));
    QVERIFY(writeTone("Musique.flac", 11025, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    tree.add("Valse_100.txt", "100 Un\n");
    const Run r = run(arguments);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.startsWith(err), r.err.constData());
    QCOMPARE(tree.files(), files);
    if (arguments.contains("--help"))
        QVERIFY(r.out.startsWith("Usage: velmaro-variants [--tempo PERCENT]... [--name NAME] "
                                 "FILE\n"));
    // Only the row with two variants makes this file. At 80 % the music lasts longer, so a cue at
    // 100 moves to 100 * 100 / 80 = 125.
    if (tree.files().contains("Valse_80.txt"))
        QCOMPARE(tree.contents("Valse_80.txt"), QByteArray("125 Un\n"));
}

void tst_VariantsCli::progressOnATerminal()
{
    TreeFixture tree;
    QVERIFY(writeTone("Valse.wav", 22050));
    int master = -1, slave = -1;
    QVERIFY(::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    QProcess p;
    // Runs in the child between fork and exec, once QProcess has set up its own pipes, so the
    // terminal replaces the pipe on standard error. Only a call that is allowed at that point,
    // such as dup2, may go in here.
    p.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
    p.start(Program, {"-t", "80", "Valse.wav"});
    // Nothing reads the terminal until the child has ended, so all that the bar writes must fit in
    // the terminal's buffer. One second of sound keeps it short.
    QVERIFY(p.waitForFinished(120000));
    ::close(slave);
    QByteArray seen;
    char buf[4096];
    // With the child gone and this process's slave end closed, read() returns what is left and
    // then fails, which ends the loop. Were the slave still open, it would block instead.
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
        seen.append(buf, n);
    ::close(master);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(seen.contains("] 100 %"), seen.constData());
    // The bar is taken away at the end.
    QVERIFY(seen.endsWith("\r\033[K"));
    // The source has no cue file here, so none is made for the variant.
    QCOMPARE(tree.files(), QByteArrayList({"Valse.wav", "Valse_80.wav"}));
}

void tst_VariantsCli::stopped_data()
{
    QTest::addColumn<int>("signal");
    // A caught signal ends in 128 plus its number: 130 for SIGINT (2), 143 for SIGTERM (15).
    // SIGKILL cannot be caught, so -1 marks the row with no exit code and sends stopped() down its
    // second path.
    QTest::addColumn<int>("status");
    QTest::newRow("interrupted") << int(SIGINT) << 130;
    QTest::newRow("terminated") << int(SIGTERM) << 143;
    QTest::newRow("killed") << int(SIGKILL) << -1;
}

void tst_VariantsCli::stopped()
{
    QFETCH(int, signal);
    QFETCH(int, status);
    TreeFixture tree;
    QVERIFY(writeLongMusic("Valse.wav"));
    QProcess p;
    // The slowest tempo goes first: at 25 % the minute becomes four, so the signal falls within
    // the first variant and nothing is finished yet.
    p.start(Program, {"-t", "25", "-t", "50", "Valse.wav"});
    QVERIFY(p.waitForStarted());
    QTest::qWait(1500);
    // Guards the test itself: had the child already ended, the signal would prove nothing. The
    // wait above runs the event loop, which keeps this state up to date.
    QCOMPARE(p.state(), QProcess::Running);
    ::kill(pid_t(p.processId()), signal);
    QVERIFY(p.waitForFinished(60000));
    if (status >= 0) {
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        QCOMPARE(p.readAllStandardError(),
                 QByteArray("velmaro-variants: cancelled; no file left behind\n"));
        // The full listing is compared, not the visible one, so a hidden partial file would fail
        // here too.
        QCOMPARE(tree.files(), QByteArrayList({"Valse.wav"}));
        return;
    }
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    // A kill leaves no visible file; a hidden one it may leave goes at the next render there,
    // once old enough that no live writer can own it.
    QCOMPARE(visible(tree.files()), QByteArrayList({"Valse.wav"}));
    // Sets both access and modification time back by 3600 seconds, in place of waiting for a
    // leftover to grow old.
    const utimbuf hourAgo{::time(nullptr) - 3600, ::time(nullptr) - 3600};
    for (const QByteArray &f : tree.files())
        ::utime(f.constData(), &hourAgo);
    QVERIFY(writeTone("Court.wav", 5000));
    QCOMPARE(run({"-t", "80", "Court.wav"}).status, 0);
    // Hidden names count again here: the render of Court.wav must have removed what the kill left.
    QCOMPARE(tree.files(), QByteArrayList({"Court.wav", "Court_80.wav", "Valse.wav"}));
}

void tst_VariantsCli::fullOutput_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("help") << "--help";
    QTest::newRow("version") << "--version";
}

// What cannot be written to standard output is an error, not a success.
void tst_VariantsCli::fullOutput()
{
    QFETCH(QString, option);
    QProcess p;
    // This Linux device opens normally but fails every write with ENOSPC, whose text ends the
    // expected message.
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(Program, {option});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(p.readAllStandardError(),
             QByteArray("velmaro-variants: write error: No space left on device\n"));
}

void tst_VariantsCli::ownWords_data()
{
    QTest::addColumn<QByteArray>("source");
    // The arguments leave out the source, which ownWords() adds at the end. That is why --import
    // stands last in these rows.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("err"); // the whole of standard error
    // Everything in the folder afterwards except the source, in the order of the listing.
    QTest::addColumn<QByteArrayList>("made");
    QTest::newRow("384 kHz") << QByteArray("Haut_100.wav") << QStringList{"-t", "80"} << 1
                             << QByteArray("velmaro-variants: Haut_100.wav: sample rate not from "
                                           "8000 to 192000 Hz; no variant is made of it\n")
                             << QByteArrayList{};
    QTest::newRow("a damaged MP3")
        << QByteArray("Abime.mp3") << QStringList{"--into", "Valses", "--import"} << 0
        << QByteArray("velmaro-variants: warning: damaged audio data was passed over while "
                      "decoding\n")
        << QByteArrayList{"Valses/Abime.wav"};
    QTest::newRow("an import that would be hidden")
        << QByteArray(".flac") << QStringList{"--into", "Valses", "--import"} << 1
        << QByteArray("velmaro-variants: .flac: its music's name would begin with a dot, which "
                      "makes a hidden file; rename it first\n")
        << QByteArrayList{};
    // Danse.txt is in the list because ownWords() puts it there beforehand; only the two Danse_50
    // files come from the program.
    QTest::newRow("a FLAC source and its music's cue file")
        << QByteArray("Danse.flac") << QStringList{"-t", "50"} << 0 << QByteArray()
        << QByteArrayList{"Danse.txt", "Danse_50.txt", "Danse_50.wav"};
}

// Standard error holds the program's own words only, never a library's; a cue file is found
// beside any source.
void tst_VariantsCli::ownWords()
{
    QFETCH(QByteArray, source);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, err);
    QFETCH(QByteArrayList, made);
    TreeFixture tree({"Valses/"});
    auto tone = [](int64_t i, int) { return 0.4 * std::sin(double(i) * 0.06); };
    if (source.endsWith(".mp3")) {
        QVERIFY(writeWav("whole.mp3",
                         WavSpec{88200, 44100, 2, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
                         tone));
        // Bytes changed all through its frames, past the first ones.
        QByteArray bytes = tree.contents("whole.mp3");
        // Flips bits in every 997th byte from offset 2000 on. XOR with a value other than zero
        // changes each byte it touches, so the damage is certain and the same at each run.
        for (qsizetype i = 2000; i < bytes.size(); i += 997)
            bytes[i] = char(bytes.at(i) ^ 0x5a);
        // The intact copy has to go, or it would show up in the final listing.
        tree.remove("whole.mp3");
        tree.add(source, bytes);
    } else {
        // The sample rate follows from the name: "Haut" gets 384000 Hz, twice the highest rate
        // accepted. The file lasts half a second at either rate, as it holds rate / 2 frames.
        const int rate = source.startsWith("Haut") ? 384000 : 22050;
        const int format = source.endsWith(".flac") ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                                                    : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        QVERIFY(writeWav(source, WavSpec{rate / 2, rate, 1, format}, tone));
    }
    if (source == "Danse.flac")
        tree.add("Danse.txt", "10 Un\n");
    const Run r = run(arguments << QString::fromUtf8(source));
    QCOMPARE(r.status, status);
    // An exact comparison, where commandLine() checks a beginning only: one extra line from a
    // decoding library makes it fail.
    QCOMPARE(r.err, err);
    QByteArrayList files = tree.files();
    files.removeOne(source);
    QCOMPARE(files, made);
    // At half the tempo a cue at 10 moves to 10 * 100 / 50 = 20.
    if (made.contains("Danse_50.txt"))
        QCOMPARE(tree.contents("Danse_50.txt"), QByteArray("20 Un\n"));
}

// Interrupted once a variant is made: it is kept, and the message says so.
void tst_VariantsCli::interruptedAfterOne()
{
    TreeFixture tree;
    QVERIFY(writeLongMusic("Valse.wav"));
    QProcess p;
    // The order matters: at 400 % the minute shrinks to 15 seconds of sound and is soon done,
    // while 25 % gives four minutes, which leaves time to interrupt the second variant.
    p.start(Program, {"-t", "400", "-t", "25", "Valse.wav"});
    QVERIFY(p.waitForStarted());
    // The appearance of the final name is the sign that the first variant is done, so no fixed
    // delay is needed.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("Valse_400.wav")), 120000);
    QCOMPARE(p.state(), QProcess::Running);
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(60000));
    // A variant already made does not soften the status: it is 130, as when nothing was finished.
    QCOMPARE(p.exitCode(), 130);
    QCOMPARE(p.readAllStandardError(),
             QByteArray("velmaro-variants: cancelled; made before that: Valse_400.wav; no other "
                        "file left behind\n"));
    QCOMPARE(visible(tree.files()), QByteArrayList({"Valse.wav", "Valse_400.wav"}));
}

// Gives the tests a QCoreApplication, so they need no display but still have the event loop that
// the timed waits run.
QTEST_GUILESS_MAIN(tst_VariantsCli)
#include "tst_variantscli.moc"
