// SPDX-License-Identifier: GPL-3.0-or-later
// Importing music into the chosen folder: from the music list's menu, or by dropping files on
// the window.
#include <app/variants/importer.h>
#include <app/window/listmenu.h>
#include <app/window/unit1.h>
#include <browser/fichiers.h>
#include <browser/repertoires.h>

#include "errorboxes.h"
#include "formfixture.h"
#include "listrows.h"
#include "wavfile.h"

#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <cmath>

using namespace Unit1;

namespace {

// Writes half a second of stereo sound, 11025 frames at 22050 Hz. A step of 0.06 radian a frame
// makes a tone near 210 Hz, peaking at 0.4 of full scale and the same in both channels. The format
// joins libsndfile's container and encoding flags, so one helper serves FLAC and Ogg alike.
bool writeSound(const QByteArray &path, int format)
{
    return writeWav(path, WavSpec{11025, 22050, 2, format},
                    [](int64_t i, int) { return 0.4 * std::sin(double(i) * 0.06); });
}

// What a file manager hands over on a drag: a list of file URLs. The caller owns the result.
QMimeData *filesData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

} // namespace

// Each test works on a fresh window and folder tree. The import itself runs on after the call or
// the drop that starts it, so the tests listen to the importer's done signal, then compare what
// the music list and the disk hold.
class tst_Importer : public QObject
{
    Q_OBJECT

    FormFixture m_window;

private Q_SLOTS:
    // Runs before each test and each data row. The window is opened first, because the sounds are
    // written by relative path and must land in the tree it sets up, where Sources/ has to exist.
    void init()
    {
        m_window.open({"Valses/Valse.wav", "Sources/"});
        QVERIFY(writeSound("Sources/Tango lent.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
        QVERIFY(writeSound("Sources/Samba.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS));
        m_window.tree->add("Sources/Notes.txt", "pas du son");
    }
    void cleanup() { m_window.close(); }

    void menuOffersTheImport()
    {
        TForm1 &form = *m_window.form;
        Repertoires->setSelected(rootFolder("Valses"));
        // On the list's empty part as on a row.
        QTest::mousePress(Fichiers->viewport(), Qt::RightButton, {}, QPoint(10, 150));
        // The menu may come up only once events are processed, hence the retry.
        QTRY_VERIFY(form.MusicsMenu->isVisible());
        QCOMPARE(form.MusicsMenu->actions().value(0)->text(),
                 QStringLiteral("Importer une musique…"));
        form.MusicsMenu->close();
        // The file dialog offers what libsndfile reads.
        const QString filter = Importer::fileFilter();
        QVERIFY(filter.startsWith(QStringLiteral("Fichiers son (")));
        // Qt separates a dialog's filters with ";;". Only the part before the first one is
        // searched, so a pattern offered under a later filter would not count. A failure prints
        // the missing pattern.
        for (const char *e : {"*.flac", "*.ogg", "*.opus", "*.mp3", "*.wav"})
            QVERIFY2(filter.section(QStringLiteral(";;"), 0, 0).contains(QLatin1String(e)), e);
    }

    void dropImportsIntoTheChosenFolder()
    {
        TForm1 &form = *m_window.form;
        Repertoires->setSelected(rootFolder("Valses"));
        // Listening starts before the drop, so that no signal is missed.
        QSignalSpy done(form.findChild<Importer *>(), &Importer::done);
        const QString root = QString::fromUtf8(m_window.tree->root());
        // Both events below only point to this data, so it has to outlive them.
        std::unique_ptr<QMimeData> data(
            filesData({root + "/Sources/Tango lent.flac", root + "/Sources/Samba.ogg"}));
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(&form, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(&form, &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(done.wait(60000));
        // The imported pieces show without their extension, in alphabetical order among those
        // already there.
        QCOMPARE(rows(*Fichiers), QByteArrayList({"Samba", "Tango lent", "Valse"}));
        // The import copies: the sources stay where they were, and Sources/Samba.ogg becomes
        // Valses/Samba.wav, with its name kept and its extension changed.
        QCOMPARE(
            m_window.tree->filesButBeats(),
            QByteArrayList({"Sources/Notes.txt", "Sources/Samba.ogg", "Sources/Tango lent.flac",
                            "Valses/Samba.wav", "Valses/Tango lent.wav", "Valses/Valse.wav"}));
    }

    void refusalsAreShown_data()
    {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<bool>("folderChosen");
        QTest::addColumn<QStringList>("messages");
        // One unreadable file must not stop the others: Samba is still imported.
        QTest::newRow("not audio, beside one that is")
            << QByteArrayList{"Sources/Notes.txt", "Sources/Samba.ogg"} << true
            << QStringList{QStringLiteral("« Sources/Notes.txt » n'est pas un fichier son que "
                                          "Velmaro sait lire.")};
        QTest::newRow("no folder chosen")
            << QByteArrayList{"Sources/Samba.ogg"} << false
            << QStringList{QStringLiteral("Choisissez d'abord un dossier, à gauche : la musique "
                                          "importée y sera rangée.")};
    }

    void refusalsAreShown()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(bool, folderChosen);
        QFETCH(QStringList, messages);
        TForm1 &form = *m_window.form;
        if (folderChosen)
            Repertoires->setSelected(rootFolder("Valses"));
        // In place before the import starts, to gather the texts of the boxes it raises.
        ErrorBoxes boxes;
        QSignalSpy done(form.findChild<Importer *>(), &Importer::done);
        form.findChild<Importer *>()->import(files);
        // With no folder chosen the test does not count on a done signal, and goes straight to the
        // message.
        if (folderChosen)
            QVERIFY(done.wait(60000));
        QTRY_COMPARE(boxes.texts, messages);
        // In the second row this also proves that a refused import wrote no Samba into Valses.
        QCOMPARE(m_window.tree->filesButBeats().contains("Valses/Samba.wav"), folderChosen);
        QVERIFY(!m_window.tree->filesButBeats().contains("Valses/Notes.wav"));
    }

    // The dialog closed by the window manager's close button while the files are read: the
    // import stops, and neither the progress that follows nor the end touch the closed dialog.
    void closingTheProgressCancels()
    {
        TForm1 &form = *m_window.form;
        const QByteArrayList long_ = {"Sources/Un.flac", "Sources/Deux.flac", "Sources/Trois.flac"};
        // Two minutes each, 5,292,000 frames, so that there is still work under way when the
        // dialog is closed 20 ms after the start.
        for (const QByteArray &f : long_)
            QVERIFY(writeWav(f, WavSpec{44100 * 120, 44100, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                             [](int64_t i, int) { return 0.4 * std::sin(double(i) * 0.06); }));
        Repertoires->setSelected(rootFolder("Valses"));
        auto *importer = form.findChild<Importer *>();
        QSignalSpy done(importer, &Importer::done);
        ErrorBoxes boxes;
        importer->import(long_);
        // The guarded pointer turns null when the dialog is deleted, which is how the test sees it
        // go.
        QPointer<QProgressDialog> progress = importer->progressDialog();
        QVERIFY(progress);
        QTest::qWait(20);
        progress->close();
        // The closed dialog goes at the event loop's next turn, with the reports of the files
        // still read after it.
        QTRY_VERIFY(!progress);
        // The signal may already have come while the dialog was going. A wait only sees a new one,
        // so the spy's record is looked at first.
        QVERIFY(!done.isEmpty() || done.wait(60000));
        QVERIFY(!importer->progressDialog());
        // Nothing half-written is left in the folder.
        for (const QByteArray &f : m_window.tree->filesButBeats())
            QVERIFY2(!f.startsWith("Valses/") || f == "Valses/Valse.wav" || f == "Valses/Un.wav"
                         || f == "Valses/Deux.wav" || f == "Valses/Trois.wav",
                     f.constData());
    }
};

QTEST_MAIN(tst_Importer)
#include "tst_importer.moc"
