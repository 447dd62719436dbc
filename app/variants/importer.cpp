// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer.h"

#include <browser/fichiers.h>
#include <fsworker/asker.h>
#include <render/formats.h>
#include <render/jobs.h>
#include <toolkit/edit.h>
#include <toolkit/error.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QProgressDialog>

namespace {

// Imports audio files in the background and reports back on the window's thread. The file dialog
// and a drop on the window both lead to import(), which fixes the target folder, queues one job
// per file in a batch and opens a progress dialog. The batch's callbacks post each result to
// finished(), which counts the files down; the last one runs allDone(), where the batch is
// dropped, the music list refreshed and the failures shown. A non-null m_batch marks an import
// under way, and a second one is refused until it is reset.
constexpr int ProgressSteps = 1000;

// URLs that name no local file are skipped and null data gives an empty list, so callers need only
// test for emptiness.
QByteArrayList localFiles(const QMimeData *data)
{
    QByteArrayList files;
    if (data)
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                files << QFile::encodeName(url.toLocalFile());
    return files;
}

} // namespace

// The window is the QObject parent and so deletes the importer. The importer builds its own asker
// from the one passed in; without one, m_disk stays null and allDone() lists the folder directly.
Importer::Importer(TFichiers *musics, Toolkit::TEdit *folder, QWidget *window,
                   const FsWorker::Asker *disk)
    : QObject(window)
    , m_musics(musics)
    , m_disk(disk ? new FsWorker::Asker(*disk, this) : nullptr)
    , m_folderEdit(folder)
    , m_window(window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

Importer::~Importer() = default;

QString Importer::fileFilter()
{
    QStringList all, each;
    for (const Render::ReadableFormat &f : Render::readableFormats()) {
        QStringList patterns;
        for (const QByteArray &e : f.extensions)
            patterns << QStringLiteral("*.") + QString::fromLatin1(e);
        all += patterns;
        each << QStringLiteral("%1 (%2)").arg(f.name, patterns.join(QLatin1Char(' ')));
    }
    // Formats may share an extension: each keeps it in its own entry, but the combined entry names
    // it once.
    all.removeDuplicates();
    return QStringLiteral("Fichiers son (%1);;").arg(all.join(QLatin1Char(' ')))
        + each.join(QStringLiteral(";;")) + QStringLiteral(";;Tous les fichiers (*)");
}

void Importer::chooseAndImport()
{
    const QStringList chosen = QFileDialog::getOpenFileNames(
        m_window, QStringLiteral("Importer une musique"), QString(), fileFilter());
    QByteArrayList files;
    for (const QString &f : chosen)
        files << QFile::encodeName(f);
    if (!files.isEmpty())
        import(files);
}

void Importer::import(const QByteArrayList &files)
{
    if (m_batch) {
        Toolkit::showError(QStringLiteral("Une importation est déjà en cours."));
        return;
    }
    // Kept for the whole import, so choosing another folder meanwhile does not redirect the files.
    m_folder = m_folderEdit->Text();
    if (m_folder.isEmpty()) {
        Toolkit::showError(QStringLiteral("Choisissez d'abord un dossier, à gauche : la musique "
                                          "importée y sera rangée."));
        return;
    }
    m_messages.clear();
    // One count per file, set before the batch starts. Both callers here pass at least one file,
    // as allDone() is reached only by counting down to zero.
    m_left = int(files.size());
    m_batch = std::make_unique<Render::Batch>(
        [this](const Render::Progress &p) {
            // The values are copied into a queued call, so the dialog is touched only on the
            // importer's thread. A fraction of 0.25 sets the bar to 250.
            QMetaObject::invokeMethod(
                this,
                [this, p] {
                    if (m_progress)
                        m_progress->setValue(int(p.fraction * ProgressSteps));
                },
                Qt::QueuedConnection);
        },
        [this](int job, const Render::Failure &f) {
            const QString message = f.ok() ? QString() : Render::frenchMessage(f);
            QMetaObject::invokeMethod(
                this,
                [this, message, job, ok = f.ok()] {
                    // Sent before the countdown, so that for the last file it still precedes done.
                    if (ok)
                        Q_EMIT imported(m_targets.value(job));
                    finished(message);
                },
                Qt::QueuedConnection);
        });
    m_targets.clear();
    for (const QByteArray &file : files) {
        const QByteArray target = Render::importTarget(file, m_folder);
        const int job = m_batch->addImport(file, target);
        // The job number is the index, so the list grows to fit it: job 2 makes a list of one
        // three long.
        if (job >= m_targets.size())
            m_targets.resize(job + 1);
        m_targets[job] = target;
    }

    m_progress = new QProgressDialog(QStringLiteral("Importation…"), QStringLiteral("Annuler"), 0,
                                     ProgressSteps, m_window);
    m_progress->setObjectName(QStringLiteral("ImportProgress"));
    m_progress->setWindowTitle(QStringLiteral("Importer une musique"));
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    // Reaching the maximum would otherwise reset and hide the dialog before the last result is
    // handled; allDone() closes it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(0);
    connect(m_progress, &QProgressDialog::canceled, this, [this] {
        if (m_batch)
            m_batch->cancelAll();
    });
    m_progress->show();
    m_batch->start();
}

void Importer::finished(const QString &message)
{
    if (!message.isEmpty())
        m_messages << message;
    if (--m_left == 0)
        allDone();
}

void Importer::allDone()
{
    // Dropped before the dialog closes: closing emits canceled too, and its handler must then find
    // no batch to cancel.
    m_batch.reset();
    if (m_progress)
        m_progress->close();
    m_progress = nullptr;
    // The new musics show when the folder is still the one listed (then and once read).
    if (m_musics->Repertoire_affiche == m_folder && m_disk) {
        FsWorker::Action listing = FsWorker::Action::listing(m_folder);
        listing.needs = FsWorker::NeedWavs;
        // The answer comes later, so the folder is captured by value: a new import may have
        // changed m_folder by then.
        m_disk->ask(listing, [this, folder = m_folder](const FsWorker::Answer &read) {
            if (m_musics->Repertoire_affiche != folder)
                return;
            const FsWorker::Applying applying(read.snapshot);
            m_musics->Affiche(folder);
        });
    } else if (m_musics->Repertoire_affiche == m_folder) {
        m_musics->Affiche(m_folder);
    }
    if (!m_messages.isEmpty())
        Toolkit::showError(m_messages.join(QLatin1Char('\n')));
    Q_EMIT done();
}

bool Importer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::DragEnter) {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        if (!localFiles(drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        return true;
    }
    if (watched == m_window && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QByteArrayList files = localFiles(drop->mimeData());
        if (files.isEmpty())
            return false;
        drop->acceptProposedAction();
        // After the drop has returned to the source's program.
        QMetaObject::invokeMethod(
            this, [this, files] { import(files); }, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
