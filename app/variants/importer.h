// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <render/batch.h>

#include <QByteArrayList>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>

#include <memory>

class TFichiers;
namespace FsWorker {
class Asker;
}
namespace Toolkit {
class TEdit;
}

// Brings audio files of any format libsndfile reads into the folder chosen in the tree, as the
// plain WAV files of their musics: "Importer une musique…" in the music list's menu, or files
// dropped on the window. The work runs in the background behind a progress dialog; the music
// list shows the new musics when it is done.
class Importer : public QObject
{
    Q_OBJECT
public:
    // folder: the path edit that holds the chosen folder; window: where drops are taken.
    // With disk, the music list is listed again on its worker, off the window's thread.
    Importer(TFichiers *musics, Toolkit::TEdit *folder, QWidget *window,
             const FsWorker::Asker *disk = nullptr);
    ~Importer() override;

    // The file dialog's filter: every format the installed libsndfile reads.
    static QString fileFilter();
    // Asks for files, then imports them.
    void chooseAndImport();
    // Imports files (byte paths) into the chosen folder.
    void import(const QByteArrayList &files);

    QProgressDialog *progressDialog() const { return m_progress; }

Q_SIGNALS:
    void done(); // every file of the last import handled, messages shown
    void imported(const QByteArray &wav); // a WAV file the import put in place

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finished(const QString &message);
    void allDone();

    TFichiers *m_musics;
    FsWorker::Asker *m_disk = nullptr;
    Toolkit::TEdit *m_folderEdit;
    QWidget *m_window;
    QByteArray m_folder;
    QByteArrayList m_targets; // the WAV file each job of the batch makes
    std::unique_ptr<Render::Batch> m_batch;
    // The dialog deletes itself when it is closed (by the import's end or by the user).
    QPointer<QProgressDialog> m_progress;
    QStringList m_messages;
    int m_left = 0;
};
