// SPDX-License-Identifier: GPL-3.0-or-later
// espeak-ng without its data, or without the French voice: the count-in in words gives a clear
// message, again and again, and never a crash; the clicks still come. Built twice: once with an
// empty data folder (VELMARO_NO_DATA), once with the installed data less the French voice.
#include "countin/countin.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class tst_CountInNoVoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wordsRefused();
    void clicksStillCome();

private:
    QTemporaryDir m_dir;
};

void tst_CountInNoVoice::initTestCase()
{
    QVERIFY(m_dir.isValid());
#ifndef VELMARO_NO_DATA
    // The installed data, every entry but the French voice and its dictionary.
    QString installed;
    for (const QString &candidate : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs)) {
        const QString path = QStringLiteral("/usr/lib/%1/espeak-ng-data").arg(candidate);
        if (QFileInfo(path + QStringLiteral("/phontab")).exists())
            installed = path;
    }
    if (installed.isEmpty())
        QSKIP("espeak-ng's data is not installed where Debian puts it");
    for (const QString &entry :
         QDir(installed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry == QLatin1String("lang") || entry == QLatin1String("fr_dict"))
            continue;
        QVERIFY(QFile::link(installed + '/' + entry, m_dir.filePath(entry)));
    }
#endif
    // espeak-ng's own variable for its data folder, read when it is first set up.
    qputenv("ESPEAK_DATA_PATH", QFile::encodeName(m_dir.path()));
}

void tst_CountInNoVoice::wordsRefused()
{
#ifdef VELMARO_NO_DATA
    const QString cause = QStringLiteral("les données d'espeak-ng sont introuvables");
#else
    const QString cause = QStringLiteral("la voix française d'espeak-ng est introuvable");
#endif
    for (int attempt = 0; attempt < 3; ++attempt) {
        const CountIn::Rendering r = CountIn::render({4, 0.5, 48000, 2, CountIn::Voice::Words});
        QVERIFY(!r.ok());
        QCOMPARE(r.error,
                 QStringLiteral("Le décompte parlé est impossible : ") + cause
                     + QStringLiteral(". Installez le paquet espeak-ng-data, ou "
                                      "choisissez le décompte en clics."));
        QVERIFY(r.samples.empty());
        QVERIFY(r.onsets.empty());
        QCOMPARE(r.frames, int64_t(0));
    }
}

void tst_CountInNoVoice::clicksStillCome()
{
    const CountIn::Rendering r = CountIn::render({4, 0.5, 48000, 2, CountIn::Voice::Clicks});
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.frames, int64_t(96000));
}

QTEST_GUILESS_MAIN(tst_CountInNoVoice)
#include "tst_countinnovoice.moc"
