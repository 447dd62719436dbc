// SPDX-License-Identifier: GPL-3.0-or-later
// The folders the tree and the lists show, read off the window's thread.
#include "unit1.h"

#include <browser/fichiers.h>
#include <browser/repertoires.h>
#include <fsworker/asker.h>
#include <toolkit/label.h>

#include <QGuiApplication>

void TForm1::useDiskWorker()
{
    m_disk = new FsWorker::Asker(this);
    Unit1::Repertoires->Disque = m_disk;
    Unit1::Fichiers->Disque = m_disk;
    connect(m_disk, &FsWorker::Asker::busy, this, [](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    // Where "Vous écoutez" stands, as for a play the output lost: nothing to ask of the teacher.
    connect(m_disk, &FsWorker::Asker::failed, this, [this](const QString &message) {
        Label_Joue->setCaption(message);
        Label_Joue->show();
        Q_EMIT FolderFailed(message);
    });
}
