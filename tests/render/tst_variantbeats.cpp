// SPDX-License-Identifier: GPL-3.0-or-later
// A variant's beat file, carried over from its source's at the variant's tempo.
#include "render/jobs.h"

#include "fixture.h"
#include "wavfile.h"

#include <beats/beatfile.h>
#include <beats/beattext.h>

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// Checks that rendering a variant carries the source's beat file over with its times at the new
// tempo. A run makes a short WAV file, gives it beats written by Beats::writeBeats or as plain
// text, renders the variant and looks its beats up again. The beats must then count as current and
// as the program's own, whichever way the source's were made. The renders share this flag, which
// stays false so that none is cancelled.
std::atomic<bool> never{false};

void writeFile(const QByteArray &path, const QByteArray &text)
{
    QFile f(QString::fromLocal8Bit(path));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(text), text.size());
}

} // namespace

class tst_VariantBeats : public QObject
{
    Q_OBJECT

private slots:
    void carried_data()
    {
        QTest::addColumn<QByteArray>("source"); // the source's beat file; empty: none
        QTest::addColumn<bool>("ours"); // written by the program (else by hand, elsewhere)
        QTest::addColumn<int>("percent");
        QTest::addColumn<QByteArray>("expected"); // the variant's beats, without the mark
        // Times are divided by the tempo: 0.400 s at 80 % falls at 0.500 s.
        QTest::newRow("ours, slower") << QByteArray("0.400\t1\n0.800\t2\n") << true << 80
                                      << QByteArray("0.500\t1\n1.000\t2\n");
        // The beat numbers stay while the times shrink: 1.0 s at 125 % becomes 0.800 s.
        QTest::newRow("made elsewhere, faster")
            << QByteArray("1.0 1\n2.0 2\n3.0 3\n") << false << 125
            << QByteArray("0.800\t1\n1.600\t2\n2.400\t3\n");
        QTest::newRow("none: nothing carried") << QByteArray() << false << 90 << QByteArray();
    }
    void carried()
    {
        QFETCH(QByteArray, source);
        QFETCH(bool, ours);
        QFETCH(int, percent);
        QFETCH(QByteArray, expected);
        TreeFixture tree;
        // One second of mono at 8 kHz, above the fifth of a second below which a render is
        // refused.
        WavSpec spec;
        spec.rate = 8000;
        spec.channels = 1;
        spec.frames = 8000;
        QVERIFY(writeWav("Valse.wav", spec, [](int64_t i, int) { return (i % 80) / 80.0 - 0.5; }));
        if (!source.isEmpty()) {
            if (ours)
                QVERIFY(
                    Beats::writeBeats("Valse.wav", *Beats::parseBeatText(source).grid).isEmpty());
            else
                writeFile("Valse.beats", source);
        }
        const QByteArray target = "Valse_" + QByteArray::number(percent) + ".wav";
        QVERIFY(Render::renderVariant("Valse.wav", target, percent, never, {}).ok());
        const QByteArray beats = Beats::beatFileOf(target);
        // No beats at the source must mean no beat file at the variant, not an empty one.
        if (expected.isEmpty()) {
            QVERIFY(!QFileInfo::exists(QString::fromLocal8Bit(beats)));
            return;
        }
        // The variant's own, current, and the program's: its corrections may be written.
        const Beats::BeatLookup lookup = Beats::lookUpBeats(target);
        QCOMPARE(lookup.status, Beats::BeatLookup::Current);
        QVERIFY(lookup.ours);
        // Both sides are compared as parsed grids, so the layout of the text and the program's
        // mark do not matter.
        QCOMPARE(lookup.grid, *Beats::parseBeatText(expected).grid);
    }
};

QTEST_MAIN(tst_VariantBeats)
#include "tst_variantbeats.moc"
