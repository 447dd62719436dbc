// SPDX-License-Identifier: GPL-3.0-or-later
// Loudness found off the asking thread: reported back on it, once per request, never for a
// cancelled one, and nothing saved for it.
#include "loudness/analyser.h"
#include "loudness/savedfile.h"

#include "fixture.h"
#include "signals.h"
#include "wavfile.h"

#include <QTest>
#include <QThread>

using Loudness::Outcome;

namespace {

struct Report
{
    QByteArray wav;
    Outcome outcome;
    QThread *thread = nullptr;
};

// Every report the analyser gives, as it comes, with the thread it came on.
struct Reports
{
    explicit Reports(Loudness::Analyser &analyser)
    {
        QObject::connect(&analyser, &Loudness::Analyser::finished, &context,
                         [this](const QByteArray &wav, const Outcome &o) {
                             list << Report{wav, o, QThread::currentThread()};
                         });
    }
    QByteArrayList wavs() const
    {
        QByteArrayList names;
        for (const Report &r : list)
            names << r.wav;
        return names;
    }
    QObject context;
    QList<Report> list;
};

bool writeMusic(const QByteArray &path, int seconds)
{
    return writeWav(path, WavSpec{seconds * 48000, 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                    Signals::sine(1000, 0.1, 48000));
}

} // namespace

class tst_LoudnessAnalyser : public QObject
{
    Q_OBJECT

private slots:
    void reportedOnTheAskingThread();
    void askedTwiceMeasuredOnce();
    void failureReported();
    void cancelled_data();
    void cancelled();
    void destroyedWhileMeasuring();
};

void tst_LoudnessAnalyser::reportedOnTheAskingThread()
{
    TreeFixture tree;
    QVERIFY(writeMusic("Valse.wav", 3));
    QVERIFY(writeMusic("Tango.wav", 2));
    Loudness::Analyser analyser;
    Reports got(analyser);
    const QList<Report> &reports = got.list;
    analyser.request("Valse.wav");
    analyser.request("Tango.wav");
    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 2, 20000);
    QVERIFY(!analyser.isBusy());
    QCOMPARE(reports[0].wav, QByteArray("Valse.wav"));
    QCOMPARE(reports[1].wav, QByteArray("Tango.wav"));
    for (const Report &r : reports) {
        QCOMPARE(r.thread, QThread::currentThread());
        QVERIFY(r.outcome.failure.ok());
        QVERIFY(!r.outcome.fromSavedFile);
        QVERIFY(std::abs(r.outcome.measurement.integratedLufs - -23.01) <= 0.05);
    }
    QCOMPARE(tree.files(),
             (QByteArrayList{"Tango.loudness", "Tango.wav", "Valse.loudness", "Valse.wav"}));

    // Asked again: read from what was kept.
    analyser.request("Valse.wav");
    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 3, 20000);
    QVERIFY(reports[2].outcome.fromSavedFile);
    // As kept: to two decimals.
    QVERIFY(std::abs(reports[2].outcome.measurement.integratedLufs
                     - reports[0].outcome.measurement.integratedLufs)
            <= 0.005);
}

// A music asked for while it waits, or while it is measured, is measured and reported once.
void tst_LoudnessAnalyser::askedTwiceMeasuredOnce()
{
    TreeFixture tree;
    QVERIFY(writeMusic("Long.wav", 120));
    QVERIFY(writeMusic("Valse.wav", 2));
    Loudness::Analyser analyser;
    Reports got(analyser);
    analyser.request("Long.wav");
    analyser.request("Valse.wav");
    analyser.request("Long.wav");
    analyser.request("Valse.wav");
    QTRY_COMPARE_WITH_TIMEOUT(got.list.size(), 2, 30000);
    QTRY_VERIFY(!analyser.isBusy());
    QTest::qWait(50);
    QCOMPARE(got.wavs(), (QByteArrayList{"Long.wav", "Valse.wav"}));
}

void tst_LoudnessAnalyser::failureReported()
{
    TreeFixture tree;
    tree.add("Texte.wav", "pas une valse");
    Loudness::Analyser analyser;
    Reports got(analyser);
    const QList<Report> &reports = got.list;
    analyser.request("Texte.wav");
    analyser.request("Absente.wav");
    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 2, 20000);
    QCOMPARE(int(reports[0].outcome.failure.problem), int(Loudness::Problem::NotAudio));
    QCOMPARE(int(reports[1].outcome.failure.problem), int(Loudness::Problem::Unreadable));
    QCOMPARE(Loudness::frenchMessage(reports[1].outcome.failure),
             QStringLiteral("Le niveau de « Absente.wav » n'a pas pu être mesuré : ce fichier "
                            "n'existe pas."));
    QCOMPARE(tree.files(), QByteArrayList{"Texte.wav"});
}

void tst_LoudnessAnalyser::cancelled_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("that music") << false;
    QTest::newRow("all") << true;
}

// A 5-minute music cancelled as soon as it was asked for, and one waiting behind it: neither
// reported, nothing kept; the analyser takes the next request at once.
void tst_LoudnessAnalyser::cancelled()
{
    QFETCH(bool, all);
    TreeFixture tree;
    QVERIFY(writeMusic("Long.wav", 300));
    QVERIFY(writeMusic("Valse.wav", 2));
    QVERIFY(writeMusic("Tango.wav", 2));
    Loudness::Analyser analyser;
    Reports got(analyser);
    analyser.request("Long.wav");
    analyser.request("Valse.wav");
    if (all) {
        analyser.cancelAll();
    } else {
        analyser.cancel("Long.wav");
        analyser.cancel("Valse.wav");
    }
    QTRY_VERIFY_WITH_TIMEOUT(!analyser.isBusy(), 5000);
    analyser.request("Tango.wav");
    QTRY_COMPARE_WITH_TIMEOUT(got.list.size(), 1, 20000);
    QCOMPARE(got.wavs(), QByteArrayList{"Tango.wav"});
    QCOMPARE(tree.files(),
             (QByteArrayList{"Long.wav", "Tango.loudness", "Tango.wav", "Valse.wav"}));
}

// Its destructor stops the measurement under way and waits for it: nothing is kept.
void tst_LoudnessAnalyser::destroyedWhileMeasuring()
{
    TreeFixture tree;
    QVERIFY(writeMusic("Long.wav", 300));
    bool reported = false;
    {
        Loudness::Analyser analyser;
        connect(&analyser, &Loudness::Analyser::finished, this, [&] { reported = true; });
        analyser.request("Long.wav");
        QTRY_VERIFY(analyser.isBusy());
        QTest::qWait(20);
    }
    QTest::qWait(50);
    QVERIFY(!reported);
    QCOMPARE(tree.files(), QByteArrayList{"Long.wav"});
}

QTEST_GUILESS_MAIN(tst_LoudnessAnalyser)
#include "tst_loudnessanalyser.moc"
