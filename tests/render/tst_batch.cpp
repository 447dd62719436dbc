// SPDX-License-Identifier: GPL-3.0-or-later
// Several variants at once: one worker per core at most, each cancellable, one progress.
#include "render/batch.h"

#include "fixture.h"
#include "wavfile.h"

#include <QFile>
#include <QTest>

#include <cmath>
#include <mutex>

using Render::Problem;

namespace {

bool writeTone(const QByteArray &path, int frames)
{
    // The phase advances 0.06 radian a sample, about 210 Hz at this rate; 22050 frames last one
    // second.
    return writeWav(path, WavSpec{frames, 22050, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                    [](int64_t i, int) { return 0.4 * std::sin(double(i) * 0.06); });
}

// What a batch told, gathered under a lock since it tells from its workers.
struct Told
{
    // Guards the three fields below while workers run. The tests read them without it, which they
    // may do only once wait() has returned.
    std::mutex mutex;
    QList<Render::Progress> progress;
    QMap<int, Problem> outcomes;
    int mostRunning = 0;
    Render::Batch::ProgressCallback onProgress()
    {
        // The callback keeps a pointer to this object, so a Told must be declared before its batch
        // and outlive it.
        return [this](const Render::Progress &p) {
            std::lock_guard lock(mutex);
            progress << p;
            mostRunning = std::max(mostRunning, p.running);
        };
    }
    Render::Batch::FinishedCallback onFinished()
    {
        return [this](int job, const Render::Failure &f) {
            std::lock_guard lock(mutex);
            // Keyed by job number, so outcomes arriving in any order from the workers can still be
            // matched to their variants.
            outcomes.insert(job, f.problem);
        };
    }
};

} // namespace

class tst_Batch : public QObject
{
    Q_OBJECT

private slots:
    void variants_data();
    void variants();
    void cancelOne();
    void cancelAll();
};

void tst_Batch::variants_data()
{
    QTest::addColumn<int>("workers");
    QTest::newRow("one worker, one after the other") << 1;
    QTest::newRow("two workers for five variants") << 2;
}

void tst_Batch::variants()
{
    QFETCH(int, workers);
    TreeFixture tree;
    QVERIFY(writeTone("Valse_100.wav", 22050));
    Told told;
    {
        // The inner block destroys the batch, and its callbacks with it, before the results are
        // read.
        Render::Batch batch(told.onProgress(), told.onFinished(), workers);
        // Jobs are numbered in the order they are added.
        int expected = 0;
        for (const int percent : {70, 80, 90, 110, 120})
            QCOMPARE(batch.addVariant("Valse_100.wav",
                                      "Valse_" + QByteArray::number(percent) + ".wav", percent),
                     expected++);
        batch.start();
        QVERIFY(batch.wait());
    }
    QCOMPARE(told.outcomes.size(), 5);
    for (const Problem p : told.outcomes)
        QCOMPARE(int(p), int(Problem::None));
    // This is an upper bound only: two workers need not be seen running together in a progress
    // report.
    QVERIFY(told.mostRunning <= workers);
    QVERIFY(told.mostRunning >= 1);
    // The fraction never goes back, and ends at the whole with nothing left to wait.
    for (qsizetype i = 1; i < told.progress.size(); ++i)
        QVERIFY(told.progress[i].fraction >= told.progress[i - 1].fraction);
    QCOMPARE(told.progress.last().fraction, 1.0);
    QCOMPARE(told.progress.last().secondsLeft, 0.0);
    QCOMPARE(told.progress.last().finished, 5);
    // The names are in byte order, so 100 comes before 70. Comparing the whole tree also shows
    // that no temporary file is left behind.
    QCOMPARE(tree.files(),
             QByteArrayList({"Valse_100.wav", "Valse_110.wav", "Valse_120.wav", "Valse_70.wav",
                             "Valse_80.wav", "Valse_90.wav"}));
}

void tst_Batch::cancelOne()
{
    TreeFixture tree;
    QVERIFY(writeTone("Valse.wav", 22050));
    Told told;
    Render::Batch batch(told.onProgress(), told.onFinished(), 2);
    batch.addVariant("Valse.wav", "Valse_80.wav", 80);
    const int second = batch.addVariant("Valse.wav", "Valse_120.wav", 120);
    batch.addImport("Valse.wav", "Copie/Valse.wav");
    // Cancelled before the start, so the outcome doesn't depend on timing: the job never writes
    // its file but still reports an outcome.
    batch.cancel(second);
    batch.start();
    // The wait succeeds although one job was cancelled and another fails; the failures are told
    // through the outcomes.
    QVERIFY(batch.wait());
    QCOMPARE(told.outcomes.value(0), Problem::None);
    QCOMPARE(told.outcomes.value(1), Problem::Cancelled);
    // The import's folder does not exist: that job alone fails, and says so.
    QCOMPARE(told.outcomes.value(2), Problem::FolderUnwritable);
    QCOMPARE(tree.files(), QByteArrayList({"Valse.wav", "Valse_80.wav"}));
}

void tst_Batch::cancelAll()
{
    TreeFixture tree;
    QVERIFY(writeTone("Valse.wav", 44100));
    Told told;
    // The progress callback needs the batch, which doesn't exist yet when the callback is built.
    // The pointer is filled in afterwards, and is atomic because workers may read it.
    std::atomic<Render::Batch *> running{nullptr};
    {
        Render::Batch batch(
            [&](const Render::Progress &p) {
                // Cancelled from the progress itself, halfway.
                if (p.fraction > 0.3 && running.load())
                    running.load()->cancelAll();
                // Told's lock is taken only here, after cancelAll() has returned, so an outcome
                // reported during the cancel can take it too. The callable is built anew each
                // time, but what it gathers stays in told.
                told.onProgress()(p);
            },
            told.onFinished(), 4);
        // Set before start(), so that the reports of running jobs find it.
        running = &batch;
        for (const int percent : {50, 60, 70, 80, 90, 110})
            batch.addVariant("Valse.wav", "Valse_" + QByteArray::number(percent) + ".wav", percent);
        batch.start();
        QVERIFY(batch.wait());
    }
    // Cancelled jobs report as well, so all six have an outcome, whichever of them had ended by
    // then.
    QCOMPARE(told.outcomes.size(), 6);
    QVERIFY(told.outcomes.values().contains(Problem::Cancelled));
    // What was cancelled left nothing; what ended before the cancel is complete.
    QByteArrayList expected{"Valse.wav"};
    // Which jobs ended in time varies from run to run, so the expected files are worked out from
    // the outcomes. The job number indexes the same percentages as above: job 2 is Valse_70.wav.
    for (auto it = told.outcomes.cbegin(); it != told.outcomes.cend(); ++it)
        if (it.value() == Problem::None)
            expected << "Valse_" + QByteArray::number(QList<int>{50, 60, 70, 80, 90, 110}[it.key()])
                    + ".wav";
    // Job order is not byte order: Valse_110.wav is added last but sorts before Valse_50.wav.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(tree.files(), expected);
}

QTEST_GUILESS_MAIN(tst_Batch)
#include "tst_batch.moc"
