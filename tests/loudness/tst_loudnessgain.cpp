// SPDX-License-Identifier: GPL-3.0-or-later
// The gain that matches a plan's levels: the rule as a table, then musics 9 LU apart and a loud
// transient brought to the target, measured again after the gain.
#include "loudness/gain.h"
#include "loudness/measure.h"

#include "fixture.h"
#include "signals.h"
#include "wavfile.h"

#include <QTest>

#include <limits>

using Loudness::GainSettings;
using Loudness::Measurement;

namespace {

// Stands for "no loudness" or "no peak". A row giving it for the loudness makes the rule leave out
// the target and use the own gain alone.
constexpr double NoFigure = -std::numeric_limits<double>::infinity();
// Goes in only as a setting, for the own gain or the target, never as an expected gain: a
// comparison with NaN is false, and the rule has to fall back to 0 dB and -16 LUFS instead.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named like another
// plus _data fills the table whose rows that other slot is run with. The rule is first pinned on
// bare figures, without a file. The last test then sends real files through measureFile, gainDb
// and linearGain and measures the result again, so an error in how the three fit together shows
// there.
class tst_LoudnessGain : public QObject
{
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void linear_data();
    void linear();
    void matchedAtTheTarget_data();
    void matchedAtTheTarget();
};

// The figures follow one formula. Matched and with a loudness, the gain is target - loudness + own
// gain, held to at most -1 - true peak, even when that falls below 0 dB. Without a loudness, or
// not matched, it is the own gain, and the peak may cut a raise down to 0 dB but no further. The
// own gain is first held between -20 and +10 dB.
void tst_LoudnessGain::rule_data()
{
    QTest::addColumn<bool>("matched");
    QTest::addColumn<double>("target");
    QTest::addColumn<bool>("measured");
    QTest::addColumn<double>("lufs");
    QTest::addColumn<double>("dbtp");
    QTest::addColumn<double>("own");
    QTest::addColumn<double>("gain");

    // matched, target, measured, loudness, true peak, own gain -> gain (dB)
    QTest::newRow("a quiet music brought up")
        << true << -16.0 << true << -26.0 << -12.0 << 0.0 << 10.0;
    QTest::newRow("a loud music brought down")
        << true << -16.0 << true << -9.0 << 0.5 << 0.0 << -7.0;
    QTest::newRow("at the target already") << true << -16.0 << true << -16.0 << -3.0 << 0.0 << 0.0;
    // The target asks for -16 + 24 = 8 dB, but a peak at -4 dBTP leaves only 3 dB below the
    // ceiling of -1 dBTP.
    QTest::newRow("the peak lowers the gain")
        << true << -16.0 << true << -24.0 << -4.0 << 0.0 << 3.0;
    QTest::newRow("the peak exactly at the ceiling")
        << true << -16.0 << true << -24.0 << -9.0 << 0.0 << 8.0;
    // The music is at the target already, so the loudness asks for 0 dB. The peak at 0.5 dBTP
    // allows -1 - 0.5 = -1.5 dB, and when matched that limit may lower the music.
    QTest::newRow("over the ceiling at the target: lowered below 0 dB")
        << true << -16.0 << true << -16.0 << 0.5 << 0.0 << -1.5;
    QTest::newRow("own gain on top") << true << -16.0 << true << -20.0 << -10.0 << 3.0 << 7.0;
    // The ceiling applies to the sum, not to the matching part alone: 4 dB for the target and 3 of
    // its own make 7, and the peak at -6 dBTP leaves 5.
    QTest::newRow("own gain on top, the peak lowers it")
        << true << -16.0 << true << -20.0 << -6.0 << 3.0 << 5.0;
    QTest::newRow("own gain below") << true << -16.0 << true << -20.0 << -10.0 << -6.0 << -2.0;
    QTest::newRow("another target") << true << -23.0 << true << -16.0 << -1.0 << 0.0 << -7.0;
    // The peak at -30 dBTP would leave 29 dB, so the result of 10 can only come from the bound on
    // the own gain.
    QTest::newRow("own gain held at +10 dB")
        << true << -16.0 << true << -16.0 << -30.0 << 15.0 << 10.0;
    QTest::newRow("own gain held at -20 dB")
        << true << -16.0 << true << -16.0 << -3.0 << -25.0 << -20.0;
    QTest::newRow("own gain not a number: 0")
        << true << -16.0 << true << -20.0 << -10.0 << NaN << 4.0;
    QTest::newRow("target not a number: -16")
        << true << NaN << true << -20.0 << -10.0 << 0.0 << 4.0;
    // No loudness: the level stays as it is.
    QTest::newRow("silence: no change")
        << true << -16.0 << true << NoFigure << NoFigure << 0.0 << 0.0;
    QTest::newRow("silence keeps its own gain")
        << true << -16.0 << true << NoFigure << NoFigure << -6.0 << -6.0;
    QTest::newRow("too short to measure, own gain up to the ceiling")
        << true << -16.0 << true << NoFigure << -4.0 << 5.0 << 3.0;
    // The ceiling would ask for -0.5 dB. Without a loudness the peak only takes away the raise, so
    // the gain stops at 0 instead of going below it.
    QTest::newRow("too short to measure, peaking over the ceiling")
        << true << -16.0 << true << NoFigure << -0.5 << 5.0 << 0.0;
    // The zeros in the loudness and peak columns are fillers: with measured false, rule() passes
    // no measurement at all. The peak is then unknown and cannot limit the own gain.
    QTest::newRow("not measured yet: its own gain")
        << true << -16.0 << false << 0.0 << 0.0 << 2.0 << 2.0;
    // Levels not matched: the own gain alone.
    QTest::newRow("not matched: own gain")
        << false << -16.0 << true << -30.0 << -20.0 << 4.0 << 4.0;
    QTest::newRow("not matched: nothing") << false << -16.0 << true << -30.0 << -20.0 << 0.0 << 0.0;
    // The own gain asks for 10 dB and the peak at -3 dBTP leaves 2.
    QTest::newRow("not matched: the peak lowers a raise")
        << false << -16.0 << true << -14.0 << -3.0 << 10.0 << 2.0;
    QTest::newRow("not matched: a music over the ceiling plays as it is")
        << false << -16.0 << true << -8.0 << 0.5 << 0.0 << 0.0;
    QTest::newRow("not matched: over the ceiling, no raise")
        << false << -16.0 << true << -8.0 << 0.5 << 3.0 << 0.0;
    // A lowering is applied in full, though the ceiling alone would have allowed only -1.5 dB or
    // less: -3 is below both.
    QTest::newRow("not matched: over the ceiling, lowered as asked")
        << false << -16.0 << true << -8.0 << 0.5 << -3.0 << -3.0;
    QTest::newRow("not matched, not measured yet")
        << false << -16.0 << false << 0.0 << 0.0 << 6.0 << 6.0;
}

void tst_LoudnessGain::rule()
{
    QFETCH(bool, matched);
    QFETCH(double, target);
    QFETCH(bool, measured);
    QFETCH(double, lufs);
    QFETCH(double, dbtp);
    QFETCH(double, own);
    QFETCH(double, gain);
    // An empty optional is how gainDb is told that the music has not been measured, which differs
    // from a measurement without figures.
    const std::optional<Measurement> m =
        measured ? std::optional<Measurement>(Measurement{lufs, dbtp}) : std::nullopt;
    QCOMPARE(Loudness::gainDb(m, GainSettings{matched, target, own}), gain);
}

void tst_LoudnessGain::linear_data()
{
    QTest::addColumn<double>("db");
    QTest::addColumn<double>("factor");
    // The factor is 10^(dB / 20): -20 dB gives 10^-1 = 0.1, and minus infinity gives exactly 0, so
    // silence needs no case of its own.
    QTest::newRow("0 dB") << 0.0 << 1.0;
    QTest::newRow("-20 dB") << -20.0 << 0.1;
    QTest::newRow("+6.02 dB") << 6.0206 << 2.0;
    QTest::newRow("-inf") << NoFigure << 0.0;
}

void tst_LoudnessGain::linear()
{
    QFETCH(double, db);
    QFETCH(double, factor);
    QVERIFY2(std::abs(Loudness::linearGain(db) - factor) < 1e-4,
             qPrintable(QString::number(Loudness::linearGain(db))));
}

// The rows give the levels expected after the gain, not those of the signal. Two noises 9 dB apart
// must both end at -16 LUFS, which shows that the difference between musics is gone.
void tst_LoudnessGain::matchedAtTheTarget_data()
{
    using Signal = std::function<double(int64_t, int)>;
    QTest::addColumn<Signal>("signal");
    QTest::addColumn<double>("lufs"); // after the gain
    QTest::addColumn<double>("lufsTolerance");
    QTest::addColumn<double>("maxDbtp");
    // A level difference in dB becomes an amplitude factor through 10^(dB / 20): -9 dB is about
    // 0.355.
    const double nineLower = std::pow(10, -9 / 20.0);
    QTest::newRow("pink-ish noise") << Signal(Signals::pinkNoise(0.1)) << -16.0 << 0.05 << -1.0;
    // Signal(...) gives the value the column's exact type, which Qt Test checks for each cell of a
    // row.
    QTest::newRow("the same 9 dB lower")
        << Signal(Signals::pinkNoise(0.1 * nineLower)) << -16.0 << 0.05 << -1.0;
    QTest::newRow("a sine") << Signals::sine(440, 0.05, 48000) << -16.0 << 0.05 << -1.0;
    // -20 LUFS on two channels with a full-scale peak: lowered by 1 dB for the peak's sake,
    // where the target asked for 4 dB more.
    QTest::newRow("a loud transient over a quiet music")
        << Signals::transient(2.5, 48000) << -21.01 << 0.2 << -1.0;
}

// Each music, its gain applied as the player would, then measured again.
void tst_LoudnessGain::matchedAtTheTarget()
{
    using Signal = std::function<double(int64_t, int)>;
    QFETCH(Signal, signal);
    QFETCH(double, lufs);
    QFETCH(double, lufsTolerance);
    QFETCH(double, maxDbtp);
    // Must exist before the first file is written: the plain names below are resolved inside its
    // folder.
    TreeFixture tree;
    // Float samples keep the scaled copy from being rounded to integer steps, so the second
    // measurement differs from the first by the gain and little else.
    const WavSpec spec{10 * 48000, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT};
    QVERIFY(writeWav("music.wav", spec, signal));
    Measurement before;
    QVERIFY(Loudness::measureFile("music.wav", before).ok());
    const double gain = Loudness::gainDb(before, GainSettings{true, -16, 0});
    const double factor = Loudness::linearGain(gain);
    // The signal is generated a second time and scaled, instead of reading music.wav back. This
    // counts on it giving the same level when called again with the same frames and channels.
    QVERIFY(writeWav("played.wav", spec, [&](int64_t f, int c) { return signal(f, c) * factor; }));
    Measurement after;
    QVERIFY(Loudness::measureFile("played.wav", after).ok());
    QVERIFY2(std::abs(after.integratedLufs - lufs) <= lufsTolerance,
             qPrintable(QStringLiteral("%1 LUFS after %2 dB").arg(after.integratedLufs).arg(gain)));
    // The ceiling is met to the meter's own precision.
    QVERIFY2(after.truePeakDbtp <= maxDbtp + 0.01,
             qPrintable(QStringLiteral("%1 dBTP after %2 dB").arg(after.truePeakDbtp).arg(gain)));
}

// Runs the tests without a GUI application, so no display is needed. The .moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_LoudnessGain)
#include "tst_loudnessgain.moc"
