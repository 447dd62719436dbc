// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <render/batch.h>

#include <QDialog>

#include <memory>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

// "Nouvelle variante…": the tempo in percent, the name (proposed, editable, checked before any
// work), a progress bar with the time left, and "Annuler". It renders in the background, so the
// window goes on playing; closing it cancels the render.
class NewVariantDialog : public QDialog
{
    Q_OBJECT
public:
    // The variant source (its WAV file folder + music + "_" + variant) is the one chosen.
    NewVariantDialog(const QByteArray &folder, const QByteArray &music, const QByteArray &variant,
                     QWidget *parent);
    ~NewVariantDialog() override;

    QSpinBox *tempo;
    QLineEdit *name;
    QLabel *message;
    QProgressBar *progress;
    QLabel *timeLeft;
    QPushButton *create;
    QPushButton *cancel;

Q_SIGNALS:
    // The variant's file is in place (its cue file too, or message says why not).
    void made(const QByteArray &folder, const QByteArray &music, const QByteArray &variant);

protected:
    void reject() override;

private:
    void propose();
    void start();
    void showProgress(const Render::Progress &p);
    void finished(const Render::Failure &outcome);
    void setWorking(bool working);

    QByteArray m_folder, m_music, m_variant;
    QByteArray m_source, m_target, m_name;
    QString m_proposed;
    bool m_hasCue = false;
    bool m_closing = false;
    std::unique_ptr<Render::Batch> m_batch;
};
