// SPDX-License-Identifier: GPL-3.0-or-later
// NAME.loudness: its name, its text both ways, hostile files, when it is fresh, and how it is
// written (never over a file that is not ours); a music measured once.
#include "loudness/lookup.h"
#include "loudness/savedfile.h"

#include "fixture.h"
#include "lockedfolder.h"
#include "signals.h"
#include "wavfile.h"

#include <QTest>

#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using Loudness::Measurement;
using Loudness::Problem;

namespace {

// Both figures of a silent music, written as -inf in the saved file.
constexpr double NoFigure = -std::numeric_limits<double>::infinity();
// A cancel flag that stays false, for the calls to loudnessOf that have to run to their end.
const std::atomic<bool> never{false};

// A short WAV at -20 dBFS, mono: -23.01 LUFS.
bool writeMusic(const QByteArray &path, int seconds = 2)
{
    return writeWav(path, WavSpec{seconds * 48000, 48000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                    Signals::sine(1000, 0.1, 48000));
}

// Gives -1 when the file cannot be examined, which no real size can equal.
qint64 sizeOf(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 ? qint64(st.st_size) : -1;
}

// Sets a file's modification time to a whole second, secondsAgo before the test began.
bool age(const QByteArray &path, int secondsAgo)
{
    // Taken once, at the first call, so that two files given the same age get exactly the same
    // date even if the clock moves to the next second between the calls.
    static const time_t began = ::time(nullptr);
    struct timespec times[2];
    // The first entry is the access time and the second the modification time. Both get the same
    // value, with no nanoseconds.
    times[0].tv_sec = began - secondsAgo;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    // AT_SYMLINK_NOFOLLOW changes the date of a link itself and not that of its target.
    return ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Makes a saved file that matches the WAV's present size. The figures must end with a line feed,
// because wav-bytes= follows directly, and the WAV must be written first for its size to be found.
QByteArray savedText(const QByteArray &wav, const QByteArray &figures)
{
    return "format=velmaro-loudness-1\n" + figures + "wav-bytes=" + QByteArray::number(sizeOf(wav))
        + '\n';
}

} // namespace

// The tests go from the inside out: the file's name, then its text through formatSaved and
// parseSaved, then readSaved and save on real files, and last loudnessOf, which joins them to the
// measuring. Many saved files hold figures that differ from what the WAV would measure, so the
// result tells whether it was read or measured.
class tst_LoudnessSaved : public QObject
{
    Q_OBJECT

private slots:
    void savedPath_data();
    void savedPath();
    void text_data();
    void text();
    void hostile_data();
    void hostile();
    void freshness_data();
    void freshness();
    void savedNotAFile_data();
    void savedNotAFile();
    void written_data();
    void written();
    void neverOverAFileNotOurs_data();
    void neverOverAFileNotOurs();
    void readOnlyFolder();
    void measuredOnce();
    void measuredAgainWhenReplaced();
    void silenceMeasuredOnce();
    void failureNotSaved();
};

void tst_LoudnessSaved::savedPath_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("plain") << QByteArray("Valses/Valse.wav") << QByteArray("Valses/Valse.loudness");
    QTest::newRow("a variant") << QByteArray("Valse_ 90.wav") << QByteArray("Valse_ 90.loudness");
    QTest::newRow("capitals") << QByteArray("VALSE.WAV") << QByteArray("VALSE.loudness");
    QTest::newRow("another extension")
        << QByteArray("Valse.flac") << QByteArray("Valse.flac.loudness");
    // The byte \xe9 alone is not valid UTF-8. The path has to pass through as bytes, since
    // decoding it to text and back would name another file.
    QTest::newRow("Latin-1 bytes") << QByteArray("Val\xe9.wav") << QByteArray("Val\xe9.loudness");
}

void tst_LoudnessSaved::savedPath()
{
    QFETCH(QByteArray, wav);
    QFETCH(QByteArray, saved);
    QCOMPARE(Loudness::savedPath(wav), saved);
}

void tst_LoudnessSaved::text_data()
{
    QTest::addColumn<double>("lufs");
    QTest::addColumn<double>("dbtp");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QByteArray>("text");
    // Figures are rounded to two decimals: -18.424 becomes -18.42, and 3.456 in the next row
    // becomes 3.46.
    QTest::newRow("a music") << -18.424 << -0.734 << qint64(31752044)
                             << QByteArray("format=velmaro-loudness-1\nintegrated-lufs=-18.42\n"
                                           "true-peak-dbtp=-0.73\nwav-bytes=31752044\n");
    QTest::newRow("above full scale") << 2.0 << 3.456 << qint64(44)
                                      << QByteArray("format=velmaro-loudness-1\n"
                                                    "integrated-lufs=2.00\ntrue-peak-dbtp=3.46\n"
                                                    "wav-bytes=44\n");
    // Silence has a form of its own in the file, so it can be kept and recognised like another
    // result.
    QTest::newRow("silence") << NoFigure << NoFigure << qint64(96044)
                             << QByteArray("format=velmaro-loudness-1\nintegrated-lufs=-inf\n"
                                           "true-peak-dbtp=-inf\nwav-bytes=96044\n");
}

// Written as above, and read back as written (to the two decimals kept).
void tst_LoudnessSaved::text()
{
    QFETCH(double, lufs);
    QFETCH(double, dbtp);
    QFETCH(qint64, bytes);
    QFETCH(QByteArray, text);
    // The exact text is compared, so a change to the order of the keys, the decimals or the line
    // ends fails here.
    QCOMPARE(Loudness::formatSaved(Measurement{lufs, dbtp}, bytes), text);
    const std::optional<Loudness::Saved> back = Loudness::parseSaved(text);
    QVERIFY(back);
    QCOMPARE(back->wavBytes, bytes);
    // The infinite figures are compared for equality since their difference would be NaN. The
    // others may be off by half of the last decimal kept.
    if (std::isinf(lufs))
        QCOMPARE(back->measurement.integratedLufs, NoFigure);
    else
        QVERIFY(std::abs(back->measurement.integratedLufs - lufs) <= 0.005);
    if (std::isinf(dbtp))
        QCOMPARE(back->measurement.truePeakDbtp, NoFigure);
    else
        QVERIFY(std::abs(back->measurement.truePeakDbtp - dbtp) <= 0.005);
}

// The rows at the top, down to the key of other bytes, must be taken, and those after it refused
// as a whole: parseSaved gives nothing rather than the part it could read. Most rows start from a
// good text and change one thing, so that only that thing can be the cause.
void tst_LoudnessSaved::hostile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<double>("lufs");
    const QByteArray head = "format=velmaro-loudness-1\n";
    const QByteArray peak = "true-peak-dbtp=-1.5\n";
    const QByteArray bytes = "wav-bytes=100\n";
    // Builds a good file around one loudness value given as text, to try spellings that
    // formatSaved would not write.
    const auto with = [&](const QByteArray &integrated) {
        return head + "integrated-lufs=" + integrated + '\n' + peak + bytes;
    };
    QTest::newRow("as written") << with("-14.5") << true << -14.5;
    QTest::newRow("CR LF") << QByteArray(with("-14.5")).replace("\n", "\r\n") << true << -14.5;
    // Only the format line has a fixed place, the first. The keys after it may come in another
    // order.
    QTest::newRow("keys in another order") << head + bytes + peak + "integrated-lufs=-14.5\n"
                                           << true << -14.5;
    // Lines starting with # and keys that are not known are passed over. mid(head.size()) takes
    // off the second format line, which would get the text refused.
    QTest::newRow("comments, empty lines, a later version's keys")
        << head + "# mesuré le lundi\n\nlra=7.2\n" + with("-14.5").mid(head.size()) << true
        << -14.5;
    QTest::newRow("no last LF") << with("-14.5").chopped(1) << true << -14.5;
    // Six decimals are the most that is read. The row with seven, further down, differs from this
    // one by a single zero.
    QTest::newRow("six decimals") << with("-14.500001") << true << -14.500001;
    QTest::newRow("a key of other bytes") << with("-14.5") + "\xff\xfe=\x80\n" << true << -14.5;

    QTest::newRow("empty") << QByteArray() << false << 0.0;
    QTest::newRow("no format line") << with("-14.5").mid(head.size()) << false << 0.0;
    QTest::newRow("format line not first") << peak + with("-14.5") << false << 0.0;
    QTest::newRow("a later format")
        << QByteArray(with("-14.5")).replace("loudness-1", "loudness-2") << false << 0.0;
    QTest::newRow("format line twice") << head + with("-14.5") << false << 0.0;
    QTest::newRow("a BOM first") << "\xef\xbb\xbf" + with("-14.5") << false << 0.0;
    // Refused even though both lines give the same value: the parser does not choose between two
    // lines of one key.
    QTest::newRow("a key twice") << with("-14.5") + "integrated-lufs=-14.5\n" << false << 0.0;
    QTest::newRow("a key missing") << head + peak + bytes << false << 0.0;
    QTest::newRow("a line without =") << with("-14.5") + "bonjour\n" << false << 0.0;
    QTest::newRow("an empty key") << with("-14.5") + "=3\n" << false << 0.0;
    // The length is given because the literal would otherwise end at its NUL byte. The byte is
    // inside a comment line and still gets the file refused.
    QTest::newRow("a NUL byte") << with("-14.5") + QByteArray("#\0\n", 3) << false << 0.0;
    // A comment line is harmless in itself, so this one is refused for the size of the whole text.
    QTest::newRow("over 4 KiB") << with("-14.5") + "# " + QByteArray(4096, 'x') + '\n'
                                << false << 0.0;
    QTest::newRow("empty value") << with("") << false << 0.0;
    // The rows from here to the four digits pin how a number may be written: an optional minus,
    // one to three digits, then perhaps a point and one to six digits. Blanks, a plus sign, a
    // comma and an exponent are refused, and so are the words nan and inf, though -inf is read.
    QTest::newRow("exponent") << with("-1.4e1") << false << 0.0;
    QTest::newRow("nan") << with("nan") << false << 0.0;
    QTest::newRow("inf") << with("inf") << false << 0.0;
    QTest::newRow("plus sign") << with("+14.5") << false << 0.0;
    QTest::newRow("decimal comma") << with("-14,5") << false << 0.0;
    QTest::newRow("a blank before") << with(" -14.5") << false << 0.0;
    QTest::newRow("a blank after") << with("-14.5 ") << false << 0.0;
    QTest::newRow("no digit before the point") << with("-.5") << false << 0.0;
    QTest::newRow("no digit after the point") << with("-14.") << false << 0.0;
    QTest::newRow("seven decimals") << with("-14.5000001") << false << 0.0;
    QTest::newRow("four digits") << with("-1000") << false << 0.0;
    // Well written, but not a believable level: 31 and -101 both fall outside the range taken.
    QTest::newRow("out of range, loud") << with("31") << false << 0.0;
    QTest::newRow("out of range, quiet") << with("-101") << false << 0.0;
    QTest::newRow("a negative size")
        << QByteArray(with("-14.5")).replace("wav-bytes=100", "wav-bytes=-100") << false << 0.0;
    // This number still fits in a signed 64-bit integer, so it is refused by a limit on the size
    // and not by an overflow.
    QTest::newRow("a size beyond reason")
        << QByteArray(with("-14.5")).replace("wav-bytes=100", "wav-bytes=1234567890123456789")
        << false << 0.0;
    // The explicit length of 16 keeps the bytes after the NULs in the text.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << false << 0.0;
}

void tst_LoudnessSaved::hostile()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, taken);
    QFETCH(double, lufs);
    const std::optional<Loudness::Saved> saved = Loudness::parseSaved(text);
    QCOMPARE(bool(saved), taken);
    // The optional may only be read when the text was taken. The peak of -1.5 and the 100 bytes
    // are shared by all the rows that are.
    if (taken) {
        QCOMPARE(saved->measurement.integratedLufs, lufs);
        QCOMPARE(saved->measurement.truePeakDbtp, -1.5);
        QCOMPARE(saved->wavBytes, qint64(100));
    }
}

// A saved file counts when it is not older than its WAV and names the WAV's exact size, and both
// are needed. Equal dates count as fresh, so a file saved in the same second as its WAV is still
// used.
void tst_LoudnessSaved::freshness_data()
{
    QTest::addColumn<int>("savedAge"); // seconds before now
    QTest::addColumn<int>("wavAge");
    QTest::addColumn<qint64>("sizeChange"); // added to the WAV's size in the file
    QTest::addColumn<bool>("fresh");
    QTest::newRow("newer than the WAV") << 10 << 100 << qint64(0) << true;
    QTest::newRow("as old as the WAV") << 100 << 100 << qint64(0) << true;
    QTest::newRow("older than the WAV") << 100 << 10 << qint64(0) << false;
    // The dates alone would let this one pass: it is refused for a difference of 2 bytes.
    QTest::newRow("another size") << 10 << 100 << qint64(2) << false;
}

void tst_LoudnessSaved::freshness()
{
    QFETCH(int, savedAge);
    QFETCH(int, wavAge);
    QFETCH(qint64, sizeChange);
    QFETCH(bool, fresh);
    TreeFixture tree;
    QVERIFY(writeMusic("Valse.wav"));
    // The WAV has to exist by now, because its size goes into the text. The figures -30 and -12
    // are far from the real -23.01 and -20, so they can only come from this file.
    tree.add("Valse.loudness",
             "format=velmaro-loudness-1\nintegrated-lufs=-30.00\ntrue-peak-dbtp=-12.00\n"
             "wav-bytes="
                 + QByteArray::number(sizeOf("Valse.wav") + sizeChange) + '\n');
    // The ages are set after both files are written, since a later write would give a file the
    // present date again.
    QVERIFY(age("Valse.loudness", savedAge));
    QVERIFY(age("Valse.wav", wavAge));
    const std::optional<Measurement> m = Loudness::readSaved("Valse.wav");
    QCOMPARE(bool(m), fresh);
    if (fresh)
        QCOMPARE(*m, (Measurement{-30, -12}));
}

// Each kind puts something else under the saved file's name, except the last, which puts a good
// file there and leaves out the WAV.
void tst_LoudnessSaved::savedNotAFile_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("a folder") << QByteArray("folder");
    QTest::newRow("a fifo, never waited on") << QByteArray("fifo");
    QTest::newRow("a link to a device") << QByteArray("device");
    // The link's target does not exist. Saving must not follow the link and create the file it
    // points to.
    QTest::newRow("a dangling link") << QByteArray("dangling");
    QTest::newRow("no WAV beside it") << QByteArray("no wav");
}

// Nothing but a regular file beside its WAV is read; the music is then measured, and what is
// there left alone.
void tst_LoudnessSaved::savedNotAFile()
{
    QFETCH(QByteArray, kind);
    TreeFixture tree;
    if (kind != "no wav")
        QVERIFY(writeMusic("Valse.wav"));
    if (kind == "folder")
        tree.addFolder("Valse.loudness/");
    else if (kind == "fifo")
        QCOMPARE(::mkfifo("Valse.loudness", 0644), 0);
    else if (kind == "device")
        QCOMPARE(::symlink("/dev/zero", "Valse.loudness"), 0);
    else if (kind == "dangling")
        QCOMPARE(::symlink("ailleurs.loudness", "Valse.loudness"), 0);
    else
        tree.add("Valse.loudness",
                 savedText("Valse.wav", "integrated-lufs=-9\ntrue-peak-dbtp=0\n"));
    // Comes before the measurement, so it judges only what the branches above have put there.
    QVERIFY(!Loudness::readSaved("Valse.wav"));

    struct stat before;
    // lstat looks at the link itself. A plain stat would fail on the dangling one and describe
    // /dev/zero for the other.
    QCOMPARE(::lstat("Valse.loudness", &before), 0);
    const Loudness::Outcome o = Loudness::loudnessOf("Valse.wav", never);
    if (kind == "no wav") {
        QCOMPARE(int(o.failure.problem), int(Problem::Unreadable));
    } else {
        QVERIFY(o.failure.ok());
        QVERIFY(!o.fromSavedFile);
        QVERIFY(std::abs(o.measurement.integratedLufs - -23.01) <= 0.05);
        // Measuring and saving fail separately: the level is found and can be used, and
        // saveFailure tells that it was not kept.
        QCOMPARE(int(o.saveFailure.problem), int(Problem::SavedNotOurs));
    }
    struct stat after;
    QCOMPARE(::lstat("Valse.loudness", &after), 0);
    // The same inode shows that nothing new was put in its place, and the mode, which includes the
    // kind of file, that it is still a fifo, folder or link.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
}

// A file is ours by its first line alone. The two old texts lack keys, so they could not be read
// as a result, but they may be replaced.
void tst_LoudnessSaved::written_data()
{
    QTest::addColumn<QByteArray>("already");
    // An empty text means here that no file is made. An existing file of no bytes is another case,
    // and save refuses to replace it.
    QTest::newRow("a new file") << QByteArray();
    QTest::newRow("over one of ours, stale")
        << QByteArray("format=velmaro-loudness-1\nintegrated-lufs=-30.00\n");
    QTest::newRow("over one of ours, CR LF") << QByteArray("format=velmaro-loudness-1\r\n");
}

void tst_LoudnessSaved::written()
{
    QFETCH(QByteArray, already);
    TreeFixture tree;
    QVERIFY(writeMusic("Valse.wav"));
    if (!already.isEmpty())
        tree.add("Valse.loudness", already);
    // The size 1234 is not the WAV's own. It shows that save writes the size it is given and does
    // not look it up again.
    const Loudness::Failure f = Loudness::save("Valse.wav", Measurement{-18.5, -2.25}, 1234);
    QVERIFY2(f.ok(), qPrintable(Loudness::frenchMessage(f)));
    QCOMPARE(tree.contents("Valse.loudness"),
             QByteArray("format=velmaro-loudness-1\nintegrated-lufs=-18.50\n"
                        "true-peak-dbtp=-2.25\nwav-bytes=1234\n"));
    // Nothing else is left in the folder (no temporary file).
    QCOMPARE(tree.files(), (QByteArrayList{"Valse.loudness", "Valse.wav"}));
}

void tst_LoudnessSaved::neverOverAFileNotOurs_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("the teacher's notes") << QByteArray("Valse lente, -14 LUFS\n");
    // A file in a later format may hold what this version cannot read, so it is kept, although its
    // first line nearly matches.
    QTest::newRow("a later format")
        << QByteArray("format=velmaro-loudness-2\nintegrated-lufs=-3\n");
    QTest::newRow("empty") << QByteArray();
}

void tst_LoudnessSaved::neverOverAFileNotOurs()
{
    QFETCH(QByteArray, text);
    TreeFixture tree;
    QVERIFY(writeMusic("Valse.wav"));
    tree.add("Valse.loudness", text);
    const Loudness::Failure f = Loudness::save("Valse.wav", Measurement{-18.5, -2.25}, 1234);
    QCOMPARE(int(f.problem), int(Problem::SavedNotOurs));
    // The failure names the file that was in the way and not the music, because that is the one
    // the message is about.
    QCOMPARE(f.path, QByteArray("Valse.loudness"));
    QCOMPARE(tree.contents("Valse.loudness"), text);
    // No temporary file may stay behind after a refusal either.
    QCOMPARE(tree.files(), (QByteArrayList{"Valse.loudness", "Valse.wav"}));
}

// Music on a read-only stick: measured each time, never an error that stops anything.
void tst_LoudnessSaved::readOnlyFolder()
{
    TreeFixture tree({"Valses/"});
    QVERIFY(writeMusic("Valses/Valse.wav"));
    // The WAV is written before the folder is locked. Declared after tree, this object is also
    // destroyed before it, so the lock's end comes before the fixture's.
    LockedFolder locked("Valses", LockedFolder::ReadOnly);
    // Root can write to a folder whatever its permissions say, so the test is skipped where the
    // lock has no effect.
    if (!locked.isLocked())
        QSKIP("this file system cannot lock a folder against root");
    const Loudness::Outcome o = Loudness::loudnessOf("Valses/Valse.wav", never);
    QVERIFY(o.failure.ok());
    QVERIFY(std::abs(o.measurement.integratedLufs - -23.01) <= 0.05);
    // SaveFailed, not SavedNotOurs: no file was in the way, the folder could not be written.
    QCOMPARE(int(o.saveFailure.problem), int(Problem::SaveFailed));
    // Only the start of the message is compared. What follows the colon is the cause, which is
    // left open.
    QVERIFY2(Loudness::frenchMessage(o.saveFailure)
                 .startsWith(QStringLiteral("Le niveau mesuré n'a pas pu être gardé dans "
                                            "« Valses/Valse.loudness » : ")),
             qPrintable(Loudness::frenchMessage(o.saveFailure)));
    QCOMPARE(tree.files(), QByteArrayList{"Valses/Valse.wav"});
}

// The first look measures and keeps; the second reads what was kept: a figure put in the file
// by hand is what comes back.
void tst_LoudnessSaved::measuredOnce()
{
    TreeFixture tree;
    QVERIFY(writeMusic("Valse.wav"));
    const Loudness::Outcome first = Loudness::loudnessOf("Valse.wav", never);
    QVERIFY(first.failure.ok());
    QVERIFY(first.saveFailure.ok());
    QVERIFY(!first.fromSavedFile);
    QVERIFY(std::abs(first.measurement.integratedLufs - -23.01) <= 0.05);
    const std::optional<Loudness::Saved> kept =
        Loudness::parseSaved(tree.contents("Valse.loudness"));
    QVERIFY(kept);
    QCOMPARE(kept->wavBytes, sizeOf("Valse.wav"));
    QVERIFY(std::abs(kept->measurement.integratedLufs - -23.01) <= 0.05);
    // An amplitude of 0.1 is a peak of -20 dBTP, and 3.01 less on one channel is the loudness of
    // -23.01.
    QVERIFY(std::abs(kept->measurement.truePeakDbtp - -20.0) <= 0.05);

    const Loudness::Outcome second = Loudness::loudnessOf("Valse.wav", never);
    QVERIFY(second.fromSavedFile);
    // Compared with what was kept and not with the first outcome, whose figures have more than the
    // two decimals of the file.
    QCOMPARE(second.measurement, kept->measurement);

    // Written after the WAV and with its right size, so it is fresh. A new measurement would give
    // -23.01, so -31.25 proves that the file was read.
    tree.add("Valse.loudness",
             savedText("Valse.wav", "integrated-lufs=-31.25\ntrue-peak-dbtp=-7.50\n"));
    const Loudness::Outcome third = Loudness::loudnessOf("Valse.wav", never);
    QVERIFY(third.fromSavedFile);
    QCOMPARE(third.measurement, (Measurement{-31.25, -7.5}));
}

// A WAV replaced after it was measured is measured again, and the file rewritten.
void tst_LoudnessSaved::measuredAgainWhenReplaced()
{
    TreeFixture tree;
    QVERIFY(writeMusic("Valse.wav"));
    QVERIFY(Loudness::loudnessOf("Valse.wav", never).saveFailure.ok());
    // A saved file as old as its WAV counts as fresh. Setting it 60 s back makes sure that the WAV
    // written next is newer, however fast the test runs.
    QVERIFY(age("Valse.loudness", 60));
    // Louder by 10 dB, same length: only its date tells.
    QVERIFY(writeWav("Valse.wav", WavSpec{2 * 48000, 48000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                     Signals::sine(1000, std::sqrt(0.1) * 1.0, 48000)));
    const Loudness::Outcome o = Loudness::loudnessOf("Valse.wav", never);
    QVERIFY(!o.fromSavedFile);
    QVERIFY2(std::abs(o.measurement.integratedLufs - -13.01) <= 0.05,
             qPrintable(QString::number(o.measurement.integratedLufs)));
    QVERIFY(o.saveFailure.ok());
    // Checked before the result is used below. It also shows that the saved file was rewritten
    // with a date that makes it fresh again.
    QVERIFY(Loudness::readSaved("Valse.wav"));
    QVERIFY(std::abs(Loudness::readSaved("Valse.wav")->integratedLufs - -13.01) <= 0.05);
}

// Having no loudness is a result and not a failure. It is kept like the others, or a silent music
// would be measured again each time it is asked for.
void tst_LoudnessSaved::silenceMeasuredOnce()
{
    TreeFixture tree;
    QVERIFY(
        writeWav("Silence.wav", WavSpec{3 * 48000, 48000, 2}, [](int64_t, int) { return 0.0; }));
    const Loudness::Outcome first = Loudness::loudnessOf("Silence.wav", never);
    QVERIFY(first.failure.ok());
    QVERIFY(!first.measurement.measurable());
    QCOMPARE(tree.contents("Silence.loudness"),
             savedText("Silence.wav", "integrated-lufs=-inf\ntrue-peak-dbtp=-inf\n"));
    const Loudness::Outcome second = Loudness::loudnessOf("Silence.wav", never);
    QVERIFY(second.fromSavedFile);
    // A default Measurement has minus infinity for both figures, the same as -inf read twice from
    // the file.
    QCOMPARE(second.measurement, Measurement());
}

// A music that cannot be measured, or a measurement cancelled, leaves no file.
void tst_LoudnessSaved::failureNotSaved()
{
    TreeFixture tree;
    tree.add("Texte.wav", "Ceci n'est pas une valse.\n");
    QVERIFY(writeMusic("Valse.wav"));
    QCOMPARE(int(Loudness::loudnessOf("Texte.wav", never).failure.problem), int(Problem::NotAudio));
    const std::atomic<bool> cancel{true};
    // The WAV itself is good and would be measured and saved, so only the flag, already set, keeps
    // a file from being made.
    QCOMPARE(int(Loudness::loudnessOf("Valse.wav", cancel).failure.problem),
             int(Problem::Cancelled));
    QCOMPARE(tree.files(), (QByteArrayList{"Texte.wav", "Valse.wav"}));
}

QTEST_GUILESS_MAIN(tst_LoudnessSaved)
#include "tst_loudnesssaved.moc"
