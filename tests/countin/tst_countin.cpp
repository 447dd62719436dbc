// SPDX-License-Identifier: GPL-3.0-or-later
// The count-in as it sounds: words or clicks found in the rendered samples by their energy, each
// within 2 ms of its beat, at the output's rates and at two tempi; the buffer one beat per word
// long, so that the music starts one beat after the last word.
#include "countin/countin.h"

#include <QTest>

#include <cmath>
#include <thread>

using CountIn::Voice;

namespace {

// The beginnings of sounds in a mono signal, as an ear would place them: a frame where the RMS of
// the millisecond that begins there rises above -50 dBFS after at least 70 ms below it (longer
// than the stops inside a word, such as the closure before the t of "sept"). Before the first
// frame counts as below.
QList<int64_t> soundOnsets(const std::vector<float> &mono, int rate)
{
    const int64_t window = rate / 1000;
    const int64_t quietNeeded = std::lround(0.07 * rate);
    const double threshold = std::pow(10, -50 / 20.0);
    QList<int64_t> onsets;
    double sum = 0;
    for (int64_t i = 0; i < window && i < int64_t(mono.size()); ++i)
        sum += double(mono[size_t(i)]) * mono[size_t(i)];
    int64_t quiet = quietNeeded;
    for (int64_t i = 0; i + window <= int64_t(mono.size()); ++i) {
        const bool loud = std::sqrt(std::max(sum, 0.0) / double(window)) > threshold;
        if (loud && quiet >= quietNeeded)
            onsets << i;
        quiet = loud ? 0 : quiet + 1;
        sum -= double(mono[size_t(i)]) * mono[size_t(i)];
        if (i + window < int64_t(mono.size()))
            sum += double(mono[size_t(i + window)]) * mono[size_t(i + window)];
    }
    return onsets;
}

std::vector<float> channel(const CountIn::Rendering &r, int channels, int c)
{
    std::vector<float> mono(size_t(r.frames));
    for (int64_t f = 0; f < r.frames; ++f)
        mono[size_t(f)] = r.samples[size_t(f * channels + c)];
    return mono;
}

double rms(const std::vector<float> &s, int64_t from, int64_t to)
{
    double sum = 0;
    for (int64_t i = from; i < to; ++i)
        sum += double(s[size_t(i)]) * s[size_t(i)];
    return std::sqrt(sum / double(std::max<int64_t>(1, to - from)));
}

// Zero crossings per second over [from, from + 20 ms): twice the frequency of a tone.
double crossingsPerSecond(const std::vector<float> &s, int64_t from, int rate)
{
    const int64_t to = from + rate / 50;
    int crossings = 0;
    for (int64_t i = from + 1; i < to; ++i) {
        if ((s[size_t(i - 1)] < 0) != (s[size_t(i)] < 0))
            ++crossings;
    }
    return crossings * 50.0;
}

// The normalised correlation of two stretches of equal length, at no lag.
double similarity(const std::vector<float> &s, int64_t a, int64_t b, int64_t length)
{
    double ab = 0, aa = 0, bb = 0;
    for (int64_t i = 0; i < length; ++i) {
        const double x = s[size_t(a + i)], y = s[size_t(b + i)];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 1.0;
}

} // namespace

Q_DECLARE_METATYPE(Voice)

class tst_CountIn : public QObject
{
    Q_OBJECT

private slots:
    void words_data();
    void words();
    void onBeat_data();
    void onBeat();
    void wordsDistinct();
    void clicksAccented();
    void fastTempoFits_data();
    void fastTempoFits();
    void fromSeveralThreads();
    void madeAhead_data();
    void madeAhead();
    void refused_data();
    void refused();
};

void tst_CountIn::words_data()
{
    QTest::addColumn<int>("beats");
    QTest::addColumn<QByteArrayList>("words");
    QTest::newRow("4") << 4 << QByteArrayList{"cinq", "six", "sept", "huit"};
    QTest::newRow("8") << 8 << QByteArrayList{"un",   "deux", "trois", "quatre",
                                              "cinq", "six",  "sept",  "huit"};
    QTest::newRow("2") << 2 << QByteArrayList{"sept", "huit"};
    QTest::newRow("1") << 1 << QByteArrayList{"huit"};
    QTest::newRow("0") << 0 << QByteArrayList();
    QTest::newRow("9") << 9 << QByteArrayList();
}

void tst_CountIn::words()
{
    QFETCH(int, beats);
    QFETCH(QByteArrayList, words);
    QCOMPARE(CountIn::countWords(beats), words);
}

void tst_CountIn::onBeat_data()
{
    QTest::addColumn<Voice>("voice");
    QTest::addColumn<int>("beats");
    QTest::addColumn<double>("period");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int64_t>("frames"); // round(beats × period × rate)

    const struct
    {
        Voice voice;
        const char *name;
    } voices[] = {{Voice::Words, "words"}, {Voice::Clicks, "clicks"}};
    for (const auto &v : voices) {
        // 120 BPM and 90 BPM.
        QTest::addRow("%s, 0.5 s, 22050 Hz mono", v.name)
            << v.voice << 4 << 0.5 << 22050 << 1 << int64_t(44100);
        QTest::addRow("%s, 0.5 s, 44100 Hz stereo", v.name)
            << v.voice << 4 << 0.5 << 44100 << 2 << int64_t(88200);
        QTest::addRow("%s, 0.5 s, 48000 Hz stereo", v.name)
            << v.voice << 4 << 0.5 << 48000 << 2 << int64_t(96000);
        QTest::addRow("%s, 0.6667 s, 22050 Hz stereo", v.name)
            << v.voice << 4 << 0.6667 << 22050 << 2 << int64_t(58803);
        QTest::addRow("%s, 0.6667 s, 44100 Hz mono", v.name)
            << v.voice << 4 << 0.6667 << 44100 << 1 << int64_t(117606);
        QTest::addRow("%s, 0.6667 s, 48000 Hz stereo", v.name)
            << v.voice << 4 << 0.6667 << 48000 << 2 << int64_t(128006);
        QTest::addRow("%s, eight, 0.6667 s, 48000 Hz, six channels", v.name)
            << v.voice << 8 << 0.6667 << 48000 << 6 << int64_t(256013);
    }
}

void tst_CountIn::onBeat()
{
    QFETCH(Voice, voice);
    QFETCH(int, beats);
    QFETCH(double, period);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int64_t, frames);

    const CountIn::Rendering r = CountIn::render({beats, period, rate, channels, voice});
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.frames, frames);
    QCOMPARE(int64_t(r.samples.size()), frames * channels);
    QCOMPARE(int(r.onsets.size()), beats);
    for (int k = 0; k < beats; ++k)
        QVERIFY(std::abs(double(r.onsets[size_t(k)]) - k * period * rate) <= 0.5);

    // Every channel the same.
    const std::vector<float> mono = channel(r, channels, 0);
    for (int c = 1; c < channels; ++c)
        QVERIFY(channel(r, channels, c) == mono);

    // Heard on the beats, one sound each.
    const QList<int64_t> heard = soundOnsets(mono, rate);
    QCOMPARE(heard.size(), beats);
    for (int k = 0; k < beats; ++k) {
        const double errorMs = (double(heard[k]) / rate - k * period) * 1000;
        QVERIFY2(std::abs(errorMs) <= 2.0,
                 qPrintable(QStringLiteral("beat %1 heard %2 ms off").arg(k + 1).arg(errorMs)));
        // A sound there, not a whisper: its first 100 ms above -30 dBFS RMS.
        const double level = 20 * std::log10(rms(mono, heard[k], heard[k] + rate / 10));
        QVERIFY2(level > -30,
                 qPrintable(QStringLiteral("beat %1 at %2 dBFS").arg(k + 1).arg(level)));
        QVERIFY(level < 0);
    }
    // The last sound is over before the music begins, right after the buffer.
    QCOMPARE(rms(mono, frames - rate / 20, frames), 0.0);
}

// Each word its own: no two beats sound alike.
void tst_CountIn::wordsDistinct()
{
    const int rate = 48000;
    const CountIn::Rendering r = CountIn::render({8, 0.5, rate, 1, Voice::Words});
    QVERIFY2(r.ok(), qPrintable(r.error));
    const int64_t length = rate * 4 / 10;
    for (int a = 0; a < 8; ++a) {
        for (int b = a + 1; b < 8; ++b) {
            const double s =
                similarity(r.samples, r.onsets[size_t(a)], r.onsets[size_t(b)], length);
            QVERIFY2(
                std::abs(s) < 0.5,
                qPrintable(QStringLiteral("beats %1 and %2: %3").arg(a + 1).arg(b + 1).arg(s)));
        }
    }
}

// The first click higher than the others (a fourth: 1760 Hz against 1320 Hz), and louder.
void tst_CountIn::clicksAccented()
{
    const int rate = 48000;
    const CountIn::Rendering r = CountIn::render({4, 0.5, rate, 1, Voice::Clicks});
    QVERIFY2(r.ok(), qPrintable(r.error));
    const double first = crossingsPerSecond(r.samples, r.onsets[0], rate) / 2;
    QVERIFY2(std::abs(first - 1760) <= 60, qPrintable(QString::number(first)));
    for (int k = 1; k < 4; ++k) {
        const double other = crossingsPerSecond(r.samples, r.onsets[size_t(k)], rate) / 2;
        QVERIFY2(std::abs(other - 1320) <= 60, qPrintable(QString::number(other)));
        QVERIFY(rms(r.samples, r.onsets[0], r.onsets[0] + rate / 50)
                > rms(r.samples, r.onsets[size_t(k)], r.onsets[size_t(k)] + rate / 50));
    }
}

void tst_CountIn::fastTempoFits_data()
{
    QTest::addColumn<double>("period");
    QTest::newRow("200 BPM") << 0.3;
    QTest::newRow("300 BPM") << 0.2;
    QTest::newRow("400 BPM, the fastest") << 0.15;
}

// At a fast beat the words are spoken faster and cut where they would run on: every beat still
// begins after silence (a quarter of the beat), and with a word.
void tst_CountIn::fastTempoFits()
{
    QFETCH(double, period);
    const int rate = 44100;
    const CountIn::Rendering r = CountIn::render({8, period, rate, 1, Voice::Words});
    QVERIFY2(r.ok(), qPrintable(r.error));
    const int64_t gap = std::lround(period / 4 * rate) - 1;
    for (int k = 0; k < 8; ++k) {
        const int64_t onset = r.onsets[size_t(k)];
        const int64_t next = k < 7 ? r.onsets[size_t(k) + 1] : r.frames;
        QCOMPARE(rms(r.samples, next - gap, next), 0.0);
        QVERIFY(std::abs(r.samples[size_t(onset)]) > 0);
        QVERIFY(20 * std::log10(rms(r.samples, onset, next - gap)) > -30);
    }
}

// espeak-ng serves one caller at a time: callers on several threads all get their words, each
// on its beat. (Not the same samples: espeak-ng's fricatives are noise of its own.)
void tst_CountIn::fromSeveralThreads()
{
    const int rate = 48000;
    std::vector<CountIn::Rendering> results(6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] {
            results[i] = CountIn::render({4, 0.5, rate, 1, i % 2 ? Voice::Words : Voice::Clicks});
        });
    for (std::thread &t : threads)
        t.join();
    for (const CountIn::Rendering &r : results) {
        QVERIFY2(r.ok(), qPrintable(r.error));
        const QList<int64_t> heard = soundOnsets(r.samples, rate);
        QCOMPARE(heard.size(), 4);
        for (int k = 0; k < 4; ++k)
            QVERIFY(std::abs(double(heard[k]) / rate - k * 0.5) <= 0.002);
    }
}

// Words made ahead (in the background, before the GO) are those the GO's render then takes:
// for that tempo and rate only, on any number of channels, for any of their count-ins. Clicks
// need none; a request out of range is never ready. Each row at a rate of its own, so that no
// row finds another's words.
void tst_CountIn::madeAhead_data()
{
    QTest::addColumn<double>("aheadPeriod");
    QTest::addColumn<int>("aheadRate");
    QTest::addColumn<int>("beats"); // of the count-in asked
    QTest::addColumn<double>("period");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<Voice>("voice");
    QTest::addColumn<bool>("ready");
    QTest::newRow("the same") << 0.35 << 9000 << 4 << 0.35 << 9000 << 1 << Voice::Words << true;
    QTest::newRow("on six channels")
        << 0.35 << 10000 << 4 << 0.35 << 10000 << 6 << Voice::Words << true;
    QTest::newRow("two of its words")
        << 0.35 << 11000 << 2 << 0.35 << 11000 << 2 << Voice::Words << true;
    // Slow beats all speak at the normal rate: 0.5 s and 0.6 s take the same words.
    QTest::newRow("slow, another slow tempo")
        << 0.5 << 13000 << 4 << 0.6 << 13000 << 2 << Voice::Words << true;
    QTest::newRow("fast, another tempo")
        << 0.35 << 14000 << 4 << 0.4 << 14000 << 2 << Voice::Words << false;
    QTest::newRow("another rate") << 0.35 << 15000 << 4 << 0.35 << 16000 << 2 << Voice::Words
                                  << false;
    QTest::newRow("all eight") << 0.35 << 17000 << 8 << 0.35 << 17000 << 2 << Voice::Words << false;
    QTest::newRow("clicks") << 0.35 << 18000 << 4 << 0.35 << 19000 << 2 << Voice::Clicks << true;
    QTest::newRow("out of range") << 0.35 << 20000 << 4 << 0.1 << 20000 << 2 << Voice::Words
                                  << false;
}

void tst_CountIn::madeAhead()
{
    QFETCH(double, aheadPeriod);
    QFETCH(int, aheadRate);
    QFETCH(int, beats);
    QFETCH(double, period);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(Voice, voice);
    QFETCH(bool, ready);
    const CountIn::Request asked{beats, period, rate, channels, voice};
    QCOMPARE(CountIn::isPrepared(asked), voice == Voice::Clicks);
    QCOMPARE(CountIn::prepare({4, aheadPeriod, aheadRate, 2, Voice::Words}), QString());
    QCOMPARE(CountIn::isPrepared(asked), ready);
    if (period < CountIn::MinPeriodS)
        return;
    // Made ahead or not, the count-in is the same: a sound on each beat.
    const CountIn::Rendering r = CountIn::render(asked);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QVERIFY(CountIn::isPrepared(asked));
    const QList<int64_t> heard = soundOnsets(channel(r, channels, 0), rate);
    QCOMPARE(heard.size(), beats);
    for (int k = 0; k < beats; ++k)
        QVERIFY(std::abs(double(heard[k]) / rate - k * period) <= 0.002);
}

void tst_CountIn::refused_data()
{
    QTest::addColumn<int>("beats");
    QTest::addColumn<double>("period");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("error");
    const QString beatsError = QStringLiteral("Le décompte est de 1 à 8 temps, pas de %1.");
    const QString tempoError = QStringLiteral("Le décompte est impossible à ce tempo : un temps "
                                              "doit durer de 0.15 à 3 s.");
    QTest::newRow("no beat") << 0 << 0.5 << 48000 << 2 << beatsError.arg(0);
    QTest::newRow("nine beats") << 9 << 0.5 << 48000 << 2 << beatsError.arg(9);
    QTest::newRow("too fast") << 4 << 0.1 << 48000 << 2 << tempoError;
    QTest::newRow("too slow") << 4 << 3.5 << 48000 << 2 << tempoError;
    QTest::newRow("not a number") << 4 << std::nan("") << 48000 << 2 << tempoError;
    QTest::newRow("infinite") << 4 << HUGE_VAL << 48000 << 2 << tempoError;
    QTest::newRow("rate too low")
        << 4 << 0.5 << 4000 << 2
        << QStringLiteral("Le décompte est impossible pour une sortie de 4000 Hz et 2 canaux.");
    QTest::newRow("no channel")
        << 4 << 0.5 << 48000 << 0
        << QStringLiteral("Le décompte est impossible pour une sortie de 48000 Hz et 0 canaux.");
    QTest::newRow("a buffer beyond reason")
        << 8 << 3.0 << 192000 << 32
        << QStringLiteral("Le décompte est impossible pour une sortie de 192000 Hz et 32 canaux.");
    QTest::newRow("too many channels")
        << 4 << 0.5 << 48000 << 33
        << QStringLiteral("Le décompte est impossible pour une sortie de 48000 Hz et 33 canaux.");
}

void tst_CountIn::refused()
{
    QFETCH(int, beats);
    QFETCH(double, period);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(QString, error);
    for (const Voice voice : {Voice::Words, Voice::Clicks}) {
        const CountIn::Rendering r = CountIn::render({beats, period, rate, channels, voice});
        QCOMPARE(r.error, error);
        QVERIFY(r.samples.empty());
        QVERIFY(r.onsets.empty());
    }
}

QTEST_GUILESS_MAIN(tst_CountIn)
#include "tst_countin.moc"
