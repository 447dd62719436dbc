// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plantablemodel.h"

#include <QWidget>

#include <functional>

class PlanRun;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// "Programme du cours": the plan's rows (exercise, piece, variant, start, stop, fade, state),
// the exercise and the times typed in place, rows moved, removed, listened to from their start
// point or put on standby, the chosen variant added; a new plan, another one opened, the plan
// saved. Every action has a button with a mnemonic and most a key (Ctrl+Up/Down move, Delete
// removes, Enter listens, Escape closes); the table's columns have names a screen reader says
// with each cell. A plan changed on disk by someone else is not overwritten without asking, and
// unsaved edits are not dropped without asking (another plan, a new one, the window closed).
//
// A tool window of the main one: it stays above it while open, beside the lists the first
// time, then where the user last put it (kept in the program's settings).
class PlanEditor : public QWidget
{
    Q_OBJECT
public:
    PlanEditor(PlanRun &run, QWidget *window);
    ~PlanEditor() override;

    // Where a file dialog would ask; tests answer for the user.
    std::function<QString(bool forSaving)> askPath;
    // Whether to overwrite a plan changed on disk; tests answer for the user.
    std::function<bool()> askOverwrite;
    // What to do with unsaved edits: QMessageBox::Save, Discard or Cancel; tests answer.
    std::function<int()> askSaveChanges;

    void newPlan();
    void openPlan();
    void openPlan(const QString &path);
    // True when saved (or nothing to save).
    bool savePlan();
    bool savePlanAs();
    // The edits of the open plan may go: nothing unsaved, or the user saved them or let them
    // go. False when the user keeps them (Annuler, or a save that did not happen).
    bool mayDiscard();
    // "Ajouter la musique choisie": the chosen variant at the end of the plan; says why not.
    bool addChosen();
    void moveUp();
    void moveDown();
    void removeRow();
    void listen();
    void putOnStandby();
    // The row of the current cell; -1 when none.
    int currentRow() const;

    QLineEdit *nameField;
    // The plan's "niveaux égalisés" and their target in LUFS (only while they are on).
    QCheckBox *levelsBox;
    QDoubleSpinBox *targetField;
    QTableView *table;
    PlanTableModel *model;
    QLabel *status;
    QPushButton *newButton, *openButton, *saveButton, *saveAsButton, *addButton;
    QPushButton *upButton, *downButton, *removeButton, *listenButton, *standbyButton;

    // The table's columns: the model's own.
    using Column = PlanTableModel::Column;
    using enum PlanTableModel::Column;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runChanged();
    void modelReset();
    void updateButtons();
    // The levels' controls as the plan has them (another plan, a new one).
    void showLevels();
    void levelsEdited();
    void cellTyped(int row, int column, const QString &text);
    // A tempo, follow, pre-wait, repeat or gain typed: kept, or refused with the reason.
    void settingTyped(int row, int column, const QString &text);
    bool saveTo(const QByteArray &path);
    void say(const QString &text);
    void setCurrent(int row, int column);
    void placeBesideLists();
    void tellCurrentCell();
    void keepPlace() const;

    PlanRun &m_run;
    QWidget &m_window;
    bool m_placed = false;
    int m_keptRow = 0; // the current row before the model was reset
};
