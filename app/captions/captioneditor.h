// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cuewriter/cuedocument.h>

#include <QByteArray>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// "Textes de la musique…": the captions of one variant's cue file, one row per caption (its
// time in seconds with one decimal, its text), merged with the times noted by Temps, which come
// with an empty text to fill. Rows can be edited, added, removed and played from; "Enregistrer"
// writes the cue file. It is a window of its own and never stops the main window.
class CaptionEditor : public QWidget
{
    Q_OBJECT
public:
    // playFrom(ms) plays the variant from that position and returns an empty text, or a French
    // reason why it cannot.
    CaptionEditor(const QByteArray &cuePath, const QString &title,
                  std::function<QString(int)> playFrom, QWidget *owner);

    QByteArray cuePath() const { return m_cuePath; }
    const CueDocument &document() const { return m_document; }
    // Adds noted times that are not rows yet: the store's list for this file, of which the
    // editor has already taken the first ones.
    void takeTaps(const QList<int> &taps);
    // How many of the store's times the editor holds (they leave the store once saved).
    int tapsTaken() const { return m_tapsTaken; }

    // Writes the cue file; true when it was written. Warnings are shown first, and written past
    // only at the next call.
    bool save();

    enum Column { TimeColumn, CaptionColumn, NoteColumn };
    QTableWidget *table;
    QPushButton *addButton;
    QPushButton *removeButton;
    QPushButton *playButton;
    QPushButton *saveButton;
    QPushButton *closeButton;
    QLabel *message;

protected:
    void closeEvent(QCloseEvent *event) override;

Q_SIGNALS:
    // The cue file was written: the noted times it now holds can be forgotten.
    void saved(const QByteArray &cuePath, int tapsTaken);

private:
    void fill(int current);
    void itemChanged(QTableWidgetItem *item);
    void addRow();
    void removeRow();
    void playRow();
    void say(const QString &text);
    void changed();

    QByteArray m_cuePath;
    CueDocument m_document;
    std::function<QString(int)> m_playFrom;
    int m_tapsTaken = 0;
    QStringList m_warned; // the warnings shown at the last press of "Enregistrer"
    bool m_filling = false;
    bool m_edited = false; // changed since read or saved
    bool m_closing = false; // a close was asked for and refused for the changes
};
