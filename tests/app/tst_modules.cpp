// SPDX-License-Identifier: GPL-3.0-or-later
// The parts that the program loads after its first frame, as it loads them: each module found
// beside the program in the build folder or in an installed layout, and a clear reason when it
// is missing or broken; the beats' search and the count-in's words through their modules; and
// none of their libraries loaded with the program itself.
#include <app/latecalls.h>
#include <app/modules.h>

#include "rhythm.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString ProgramFolder = QFileInfo(QStringLiteral(VELMARO_BINARY)).absolutePath();

} // namespace

class tst_Modules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void found_data();
    void found();
    void beatSearch();
    void countInWords();
    void notLoadedBeforeMain_data();
    void notLoadedBeforeMain();

private:
    QTemporaryDir m_dir;
};

void tst_Modules::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void tst_Modules::found_data()
{
    QTest::addColumn<QString>("layout"); // where the module is put, from the program's folder
    QTest::addColumn<QString>("content"); // "module": a copy of the built one
    QTest::addColumn<QString>("reason"); // in the French reason; empty: loaded

    QTest::newRow("beside the program (a build folder)") << "."
                                                         << "module"
                                                         << "";
    QTest::newRow("the installed modules' folder") << VELMARO_MODULE_DIR << "module"
                                                   << "";
    QTest::newRow("missing") << ""
                             << ""
                             << "le module velmaro-beats est introuvable";
    QTest::newRow("not a module") << VELMARO_MODULE_DIR << "not a shared library"
                                  << "le module ";
}

void tst_Modules::found()
{
    QFETCH(QString, layout);
    QFETCH(QString, content);
    QFETCH(QString, reason);
    // A layout of its own for each row: a program folder, and the module where the row says.
    const QString root = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    const QString program = root + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(program));
    if (!layout.isEmpty()) {
        const QString folder = QDir::cleanPath(program + '/' + layout);
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/velmaro-beats.so");
        if (content == QLatin1String("module")) {
            QVERIFY(QFile::copy(ProgramFolder + QStringLiteral("/velmaro-beats.so"), file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
        }
    }
    QString why;
    QObject *module = loadModuleFor(program, QStringLiteral("velmaro-beats"), &why);
    if (reason.isEmpty()) {
        QVERIFY2(module, qPrintable(why));
        QVERIFY(qobject_cast<BeatSearchModule *>(module));
    } else {
        QVERIFY(!module);
        QVERIFY2(why.contains(reason), qPrintable(why));
    }
}

void tst_Modules::beatSearch()
{
    QString why;
    auto *search = qobject_cast<BeatSearchModule *>(
        loadModuleFor(ProgramFolder, QStringLiteral("velmaro-beats"), &why));
    QVERIFY2(search, qPrintable(why));
    RhythmSpec spec;
    spec.bpm = 120;
    spec.bars = 8;
    const Rhythm rhythm = makeRhythm(spec);
    const QByteArray wav = QFile::encodeName(m_dir.filePath(QStringLiteral("drums.wav")));
    QVERIFY(writeRhythm(wav, spec, rhythm));

    const Beats::Analysis a = search->analyseMusic(wav, nullptr);
    QCOMPARE(a.outcome, Beats::Analysis::Found);
    std::vector<double> truth, found;
    for (const RhythmBeat &b : rhythm.beats)
        truth.push_back(b.time);
    for (const Beats::Beat &b : a.grid.beats())
        found.push_back(b.time);
    QVERIFY2(beatFMeasure(truth, found) >= 0.95, qPrintable(QString::number(found.size())));
    QCOMPARE(a.grid.beats().front().inBar, 1);

    // A file that is no music: the module's search says why, as the library does.
    const Beats::Analysis none = search->analyseMusic("/nonexistent/music.wav", nullptr);
    QCOMPARE(none.outcome, Beats::Analysis::Unreadable);
    QVERIFY(!none.reason.isEmpty());
}

void tst_Modules::countInWords()
{
    QString why;
    auto *speech = qobject_cast<SpeechModule *>(
        loadModuleFor(ProgramFolder, QStringLiteral("velmaro-speech"), &why));
    QVERIFY2(speech, qPrintable(why));
    CountIn::Speech words;
    const QString failure = speech->speak("un", CountIn::NormalWordsPerMinute, words);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(words.rate, 22050);
    // "un" at 175 words a minute: a tenth of a second at least, under a second.
    QVERIFY(words.samples.size() > 2205 && words.samples.size() < 22050);
}

void tst_Modules::notLoadedBeforeMain_data()
{
    QTest::addColumn<QString>("library");
    QTest::newRow("the phone's server") << "libmicrohttpd.so";
    QTest::newRow("the phone's announcement") << "libavahi-client.so";
    QTest::newRow("the phone's code") << "libqrencode.so";
    QTest::newRow("the phone's network") << "libQt6Network.so";
    QTest::newRow("the beats' search") << "libqm-dsp.so";
    QTest::newRow("the count-in's words") << "libespeak-ng.so";
}

void tst_Modules::notLoadedBeforeMain()
{
    QFETCH(QString, library);
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(VELMARO_BINARY)});
    QVERIFY(ldd.waitForFinished(10000));
    const QString loaded = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    QVERIFY2(loaded.contains(QLatin1String("libQt6Widgets.so")), qPrintable(loaded));
    QVERIFY2(!loaded.contains(library), qPrintable(loaded));
}

QTEST_GUILESS_MAIN(tst_Modules)
#include "tst_modules.moc"
