// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class PlanRun;

// The rows of the plan open in the window, as its editor shows them: the exercise, the piece
// (its name first, then its folder), the variant as the variant list names it, the start, stop
// and fade times in seconds with a comma, its tempo in percent, its follow and pre-wait in
// seconds, its repeat of eight-counts ("2 à 3, 2 fois"), its gain in dB, and the item's state (the
// one that plays with its time left in whole seconds). Each cell has a text for screen readers too:
// its column's name in words ("Début en secondes") before a value without signs.
//
// It follows the run: another plan or rows added, moved or removed reset it; any other change
// refreshes the rows whose shown texts it may have changed. While an item plays and nothing
// else moves, only the cells of the playing row whose text changed are refreshed, so that the
// tick of a long plan costs what one row does.
class PlanTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        Label,
        Piece,
        Variant,
        Start,
        Stop,
        Fade,
        Tempo,
        Follow,
        PreWait,
        Repeat,
        Gain,
        State,
        Columns
    };

    explicit PlanTableModel(PlanRun &run, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A text typed in an editable cell: handed to typed(), which edits the plan; the cell then
    // shows what the plan kept.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // What a cell shows.
    QString shown(int row, int column) const;
    // Its column's name as a screen reader says it.
    static QString spokenColumn(int column);
    // The cells of that row may show something else now.
    void refreshRow(int row);

Q_SIGNALS:
    void typed(int row, int column, const QString &text);

private:
    void runChanged();
    QString stateText(int row) const;

    PlanRun &m_run;
    int m_revision = -1;
    int m_rows = 0;
    int m_standby = -1;
    int m_playing = -1;
    QStringList m_playingShown; // the playing row's texts as last shown
};
