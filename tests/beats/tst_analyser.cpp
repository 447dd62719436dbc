// SPDX-License-Identifier: GPL-3.0-or-later
// Beats found in the background: the caller's event loop turns meanwhile, the outcome comes as a
// signal and, when asked, as the beat file; a search cancelled or abandoned says nothing.
#include "beats/analyser.h"
#include "beats/beatfile.h"
#include "beats/beattext.h"

#include "rhythm.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A file that can't be opened reads as empty, so outcome() checks exists() first and compares
// contents only when a beat file is expected.
QByteArray read(const QByteArray &path)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool exists(const QByteArray &path)
{
    return QFile::exists(QFile::decodeName(path));
}

} // namespace

// The tests share one temporary folder, and beat files land beside their music, so each test names
// its own WAV files. A name used twice could leave a beat file where another test expects none.
class tst_Analyser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outcome_data();
    void outcome();
    void teachersFileStays();
    void once();
    void cancelled();
    void abandoned();

private:
    // Returns the path of the written WAV, or an empty array when writing fails, which outcome()
    // checks before going on.
    QByteArray music(const char *name, RhythmSpec::Voice voice = RhythmSpec::Drums);

    QTemporaryDir m_dir;
};

void tst_Analyser::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QByteArray tst_Analyser::music(const char *name, RhythmSpec::Voice voice)
{
    RhythmSpec spec;
    spec.voice = voice;
    // These numbers come back from the analysis: outcome() expects 4 for the drums and cancelled()
    // expects 3 for the waltz.
    spec.beatsPerBar = voice == RhythmSpec::PianoWaltz ? 3 : 4;
    spec.bars = 8;
    const QByteArray path = QFile::encodeName(m_dir.path()) + '/' + name;
    return writeRhythm(path, spec, makeRhythm(spec)) ? path : QByteArray();
}

void tst_Analyser::outcome_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("fileWritten");
    QTest::newRow("music, written") << "music" << true << int(Beats::Analysis::Found) << true;
    QTest::newRow("music, for the session only")
        << "music" << false << int(Beats::Analysis::Found) << false;
    QTest::newRow("no beat, written as known")
        << "silence" << true << int(Beats::Analysis::NoPulse) << true;
    QTest::newRow("not a WAV file: nothing written")
        << "text" << true << int(Beats::Analysis::Unreadable) << false;
}

void tst_Analyser::outcome()
{
    QFETCH(QString, kind);
    QFETCH(bool, write);
    QFETCH(int, outcome);
    QFETCH(bool, fileWritten);
    // The flag is part of the name: the "music" rows use music_w.wav and music.wav. With one name
    // for both, the beat file written by the first row would break the second, which expects none.
    const QByteArray name = kind.toUtf8() + (write ? "_w" : "") + ".wav";
    QByteArray wav = QFile::encodeName(m_dir.path()) + '/' + name;
    if (kind == "music") {
        wav = music(name.constData());
    } else if (kind == "silence") {
        // Five seconds of zeros, 220500 samples: a readable WAV without a beat, which has to end
        // as NoPulse and not as Unreadable.
        QVERIFY(writeMono(wav, std::vector<float>(44100 * 5, 0.0f), 44100));
    } else {
        QFile f(QFile::decodeName(wav));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0.5\t1\n");
    }
    QVERIFY(!wav.isEmpty());
    const QByteArray beatFile = Beats::beatFileOf(wav);

    Beats::Analyser analyser;
    QSignalSpy spy(&analyser, &Beats::Analyser::finished);
    // Declared before the timer, so the counter outlives the lambda that holds a reference to it.
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);

    analyser.request(wav, write);
    // The request returns at once: nothing found yet.
    QVERIFY(analyser.isBusy());
    QCOMPARE(spy.count(), 0);
    // Waiting turns the event loop, which lets the timer fire. Silence and text may be done before
    // the first 10 ms tick, hence the check on ticks for music alone.
    QVERIFY(spy.wait(60000));
    // The loop kept turning while the beats were looked for (in a music, for a while).
    if (kind == "music")
        QVERIFY(ticks > 0);
    QVERIFY(!analyser.isBusy());
    QCOMPARE(spy.count(), 1);
    // The signal carries the path, the analysis and the reason why the beat file was not written.
    // That reason is also empty when no writing was asked for.
    QCOMPARE(spy[0][0].toByteArray(), wav);
    const auto analysis = spy[0][1].value<Beats::Analysis>();
    QCOMPARE(int(analysis.outcome), outcome);
    QCOMPARE(spy[0][2].toString(), QString());
    QCOMPARE(exists(beatFile), fileWritten);
    if (fileWritten) {
        QCOMPARE(read(beatFile), Beats::beatText(analysis.grid));
        const Beats::BeatLookup found = Beats::lookUpBeats(wav);
        QCOMPARE(int(found.status), int(Beats::BeatLookup::Current));
        QVERIFY(found.ours);
        // Sizes are compared, not grids: the file keeps milliseconds, so times read back may
        // differ slightly from those found.
        QCOMPARE(found.grid.size(), analysis.grid.size());
    }
    if (outcome == Beats::Analysis::Found)
        QCOMPARE(analysis.grid.beatsPerBar(), 4);
}

// Asked to write where the teacher's file is (found stale, say), the analyser leaves it and
// says why.
void tst_Analyser::teachersFileStays()
{
    const QByteArray wav = music("teacher.wav");
    const QByteArray beatFile = Beats::beatFileOf(wav);
    // No mark on the first line, so this text does not count as the program's own.
    const QByteArray teachers("1.0\t1\n2.0\t2\n");
    {
        QFile f(QFile::decodeName(beatFile));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(teachers);
    }
    Beats::Analyser analyser;
    QSignalSpy spy(&analyser, &Beats::Analyser::finished);
    analyser.request(wav, true);
    QVERIFY(spy.wait(60000));
    // A refused write does not spoil the search: the beats are still delivered, with the reason
    // beside them.
    QCOMPARE(spy[0][1].value<Beats::Analysis>().outcome, Beats::Analysis::Found);
    QCOMPARE(spy[0][2].toString(),
             QStringLiteral("« teacher.beats » n'est pas remplacé : il n'a pas été fait par ce "
                            "programme."));
    QCOMPARE(read(beatFile), teachers);
}

void tst_Analyser::once()
{
    const QByteArray wav = music("once.wav");
    Beats::Analyser analyser;
    QSignalSpy spy(&analyser, &Beats::Analyser::finished);
    analyser.request(wav, false);
    // The same path is asked for again while the first request is pending. The two must merge into
    // one search and one signal.
    analyser.request(wav, false);
    QVERIFY(analyser.waitForDone(60000));
    QCOMPARE(spy.count(), 1);
}

void tst_Analyser::cancelled()
{
    const QByteArray wav = music("cancelled.wav");
    const QByteArray other = music("other.wav", RhythmSpec::PianoWaltz);
    Beats::Analyser analyser;
    QSignalSpy spy(&analyser, &Beats::Analyser::finished);
    analyser.request(wav, true);
    analyser.request(other, true);
    // Cancelled before this test has turned the event loop. The other music is a waltz, so the 3
    // beats per bar checked at the end show that the reported grid belongs to it.
    analyser.cancel(wav);
    QVERIFY(analyser.waitForDone(60000));
    // Only the other one reports, and only it has a beat file.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][0].toByteArray(), other);
    QVERIFY(!exists(Beats::beatFileOf(wav)));
    QVERIFY(exists(Beats::beatFileOf(other)));
    QCOMPARE(spy[0][1].value<Beats::Analysis>().grid.beatsPerBar(), 3);
}

// The analyser destroyed while it searches (the window closed): it stops, writes nothing.
void tst_Analyser::abandoned()
{
    const QByteArray wav = music("abandoned.wav");
    // Held by pointer so that reset() destroys it at a chosen moment, while the spy lives on and
    // keeps its count.
    auto analyser = std::make_unique<Beats::Analyser>();
    QSignalSpy spy(analyser.get(), &Beats::Analyser::finished);
    analyser->request(wav, true);
    analyser.reset();
    QCOMPARE(spy.count(), 0);
    QVERIFY(!exists(Beats::beatFileOf(wav)));
}

QTEST_GUILESS_MAIN(tst_Analyser)
#include "tst_analyser.moc"
