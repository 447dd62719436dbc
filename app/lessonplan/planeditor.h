// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>

class PlanRun;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Programme du cours": the plan's rows (exercise, piece, variant, start, stop, fade, state),
// the exercise and the times typed in place, rows moved, removed, listened to from their start
// point or put on standby; a new plan, another one opened, the plan saved. Every action has a
// button with a mnemonic and most a key (Ctrl+Up/Down move, Delete removes, Enter listens);
// the table's columns have names a screen reader says with each cell. A plan changed on disk
// by someone else is not overwritten without asking.
class PlanEditor : public QWidget
{
    Q_OBJECT
public:
    PlanEditor(PlanRun &run, QWidget *window);

    // Where a file dialog would ask; tests answer for the user.
    std::function<QString(bool forSaving)> askPath;
    // Whether to overwrite a plan changed on disk; tests answer for the user.
    std::function<bool()> askOverwrite;

    void newPlan();
    void openPlan();
    void openPlan(const QString &path);
    // True when saved (or nothing to save).
    bool savePlan();
    bool savePlanAs();
    void moveUp();
    void moveDown();
    void removeRow();
    void listen();
    void putOnStandby();

    QLineEdit *nameField;
    QTableWidget *table;
    QLabel *status;
    QPushButton *newButton, *openButton, *saveButton, *saveAsButton;
    QPushButton *upButton, *downButton, *removeButton, *listenButton, *standbyButton;

    enum Column { Label, Piece, Variant, Start, Stop, Fade, State, Columns };

private:
    void runChanged();
    void rebuild();
    void updateRow(int row);
    void updateButtons();
    void cellEdited(int row, int column);
    bool saveTo(const QByteArray &path);
    void say(const QString &text);

    PlanRun &m_run;
    int m_revision = -1;
    bool m_filling = false;
};
