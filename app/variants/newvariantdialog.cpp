// SPDX-License-Identifier: GPL-3.0-or-later
#include "newvariantdialog.h"

#include <library/naming.h>
#include <render/tempo.h>
#include <toolkit/text.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <unistd.h>

namespace {

// Asks for a tempo and a name, then renders one new variant in the background. propose() keeps the
// name in step with the tempo until the user edits it; start() checks the name and hands a single
// job to a batch, whose callbacks are queued back to showProgress() and finished(). m_batch is
// non-null exactly while a render is under way, and reject() relies on this to choose between
// closing at once and cancelling first. After a failure the dialog stays open for another try,
// unless the user asked to close it.
constexpr int ProgressSteps = 1000;
constexpr int FirstTempo = 90;

} // namespace

NewVariantDialog::NewVariantDialog(const QByteArray &folder, const QByteArray &music,
                                   const QByteArray &variant, QWidget *parent)
    : QDialog(parent)
    , m_folder(folder)
    , m_music(music)
    , m_variant(variant)
    , m_source(Library::wavFileName(folder, music, variant))
{
    setObjectName(QStringLiteral("NewVariantDialog"));
    setWindowTitle(QStringLiteral("Nouvelle variante"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Looked up once, when the dialog opens; start() passes the result to the name check.
    m_hasCue = ::access(Render::cueFileOf(m_source).constData(), F_OK) == 0;

    tempo = new QSpinBox(this);
    tempo->setRange(Render::MinPercent, Render::MaxPercent);
    tempo->setSuffix(QStringLiteral(" %"));
    tempo->setValue(FirstTempo);
    name = new QLineEdit(this);
    message = new QLabel(this);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    progress = new QProgressBar(this);
    progress->setRange(0, ProgressSteps);
    progress->setValue(0);
    timeLeft = new QLabel(this);
    timeLeft->setTextFormat(Qt::PlainText);
    auto *buttons = new QDialogButtonBox(this);
    create = buttons->addButton(QStringLiteral("Créer"), QDialogButtonBox::AcceptRole);
    cancel = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    create->setDefault(true);

    auto *form = new QFormLayout;
    auto *source = new QLabel(Toolkit::decodeText(Library::musicTitle(music, variant)));
    source->setTextFormat(Qt::PlainText);
    form->addRow(QStringLiteral("Musique :"), source);
    form->addRow(QStringLiteral("Tempo :"), tempo);
    form->addRow(QStringLiteral("Nom de la variante :"), name);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(message);
    layout->addWidget(progress);
    layout->addWidget(timeLeft);
    layout->addWidget(buttons);

    connect(tempo, &QSpinBox::valueChanged, this, &NewVariantDialog::propose);
    // Wired to the click and not to the box's accepted signal, so start() can refuse a name and
    // leave the dialog open.
    connect(create, &QPushButton::clicked, this, &NewVariantDialog::start);
    connect(cancel, &QPushButton::clicked, this, &NewVariantDialog::reject);
    // The tempo got its first value before the signal was connected, so the first name has to be
    // asked for here.
    propose();
}

NewVariantDialog::~NewVariantDialog() = default;

// m_proposed is null only before the first call, which therefore always fills the field. Later the
// name follows the tempo as long as the field still holds the last proposal; typing that same text
// back makes it follow again.
void NewVariantDialog::propose()
{
    // A name the user wrote is left as it is.
    if (!m_proposed.isNull() && name->text() != m_proposed)
        return;
    m_proposed = QFile::decodeName(Render::proposedVariantName(m_variant, tempo->value()));
    name->setText(m_proposed);
}

void NewVariantDialog::start()
{
    m_name = QFile::encodeName(name->text());
    // Checked before anything is built, so a refusal leaves the fields enabled and m_batch null,
    // ready for another press.
    const Render::Failure refused = Render::checkVariantName(m_folder, m_music, m_name, m_hasCue);
    if (!refused.ok()) {
        message->setText(Render::frenchMessage(refused));
        return;
    }
    message->clear();
    m_target = Library::wavFileName(m_folder, m_music, m_name);
    // The batch tells from its worker; the dialog takes it up on its own thread.
    m_batch = std::make_unique<Render::Batch>(
        [this](const Render::Progress &p) {
            QMetaObject::invokeMethod(
                this, [this, p] { showProgress(p); }, Qt::QueuedConnection);
        },
        [this](int, const Render::Failure &f) {
            QMetaObject::invokeMethod(
                this, [this, f] { finished(f); }, Qt::QueuedConnection);
        },
        1);
    m_batch->addVariant(m_source, m_target, tempo->value());
    setWorking(true);
    m_batch->start();
}

void NewVariantDialog::showProgress(const Render::Progress &p)
{
    // The fraction is scaled and truncated: 0.5 gives 500 of 1000. A negative secondsLeft stands
    // for no estimate yet, and the label then says it is being computed.
    progress->setValue(int(p.fraction * ProgressSteps));
    timeLeft->setText(p.secondsLeft < 0 ? QStringLiteral("Temps restant : calcul…")
                                        : QStringLiteral("Temps restant : %1")
                                              .arg(QString::fromLatin1(
                                                  Render::minutesAndSeconds(p.secondsLeft))));
}

void NewVariantDialog::finished(const Render::Failure &outcome)
{
    // Reset first: from here on reject() closes at once, and start() may build a new batch.
    m_batch.reset();
    setWorking(false);
    // A variant is made whole or not at all: a failure leaves nothing to show.
    if (outcome.ok())
        Q_EMIT made(m_folder, m_music, m_name);
    // A render that succeeded despite a late cancel is still announced by made before the dialog
    // closes. A failure after a cancel closes without showing its message. The base class's
    // reject() is called, as the render is already over.
    if (m_closing || outcome.ok()) {
        QDialog::reject();
        return;
    }
    progress->setValue(0);
    timeLeft->clear();
    message->setText(Render::frenchMessage(outcome));
}

// Reached from the cancel button, Escape and the window's close button. During a render the dialog
// stays visible, which makes Qt ignore the close, and finished() closes it later.
void NewVariantDialog::reject()
{
    if (!m_batch) {
        QDialog::reject();
        return;
    }
    // The render stops within a block; the dialog closes when it has cleaned up.
    m_closing = true;
    cancel->setEnabled(false);
    m_batch->cancelAll();
}

void NewVariantDialog::setWorking(bool working)
{
    tempo->setEnabled(!working);
    name->setEnabled(!working);
    create->setEnabled(!working);
    // Enabled in both states: it closes an idle dialog and cancels a running render. This also
    // undoes the disabling in reject().
    cancel->setEnabled(true);
}
