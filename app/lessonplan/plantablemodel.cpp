// SPDX-License-Identifier: GPL-3.0-or-later
#include "plantablemodel.h"

#include "planrun.h"

#include <plan/seconds.h>
#include <spoken/spokentext.h>
#include <spoken/spokenvariant.h>
#include <toolkit/text.h>

namespace {

// Seconds as the editor shows them: one decimal after a comma, none for whole seconds.
QString secondsShown(int ms)
{
    // A negative time stands for no time and gives an empty text; 0 is still formatted.
    return ms < 0 ? QString() : QString::fromLatin1(Plan::tenthsBytes(ms)).replace('.', ',');
}

// An item's repeat as the editor shows it and reads it back: "2 à 3, 2 fois".
QString repeatShown(const Plan::Item &item)
{
    // Items count eight-counts from 1, so a start below 1 means there is no repeat and the cell
    // stays empty.
    if (item.repeatFrom < 1)
        return QString();
    const QString span = QStringLiteral("%1 à %2").arg(item.repeatFrom).arg(item.repeatTo);
    // A count of 0 repeats without end: from 2, to 3 and 0 times reads "2 à 3, jusqu'au GO".
    return item.repeatTimes == 0 ? span + QStringLiteral(", jusqu'au GO")
                                 : span + QStringLiteral(", %1 fois").arg(item.repeatTimes);
}

// A folder as its names: "Cours/Valses/" gives "Cours/Valses".
QString folderShown(const QByteArray &folder)
{
    QByteArray f = folder;
    // Strips every trailing slash, so a folder made only of slashes comes out empty and shown()
    // then leaves out the parentheses.
    while (f.endsWith('/'))
        f.chop(1);
    return Toolkit::decodeText(f);
}

} // namespace

PlanTableModel::PlanTableModel(PlanRun &run, QObject *parent)
    : QAbstractTableModel(parent)
    , m_run(run)
{
    // The signal only tells of later changes, so the direct call below it picks up a plan that is
    // already open.
    connect(&m_run, &PlanRun::changed, this, &PlanTableModel::runChanged);
    runChanged();
}

int PlanTableModel::rowCount(const QModelIndex &parent) const
{
    // The count last announced to the views, not the plan's live one; runChanged() alone moves it,
    // inside a model reset. A table's cells have no children, hence 0 under a valid parent.
    return parent.isValid() ? 0 : m_rows;
}

int PlanTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QString PlanTableModel::spokenColumn(int column)
{
    switch (column) {
    case Label:
        return QStringLiteral("Exercice");
    case Piece:
        return QStringLiteral("Musique");
    case Variant:
        return QStringLiteral("Variante");
    case Start:
        return QStringLiteral("Début en secondes");
    case Stop:
        return QStringLiteral("Fin en secondes");
    case Fade:
        return QStringLiteral("Fondu en secondes");
    case Tempo:
        return QStringLiteral("Tempo en pour cent");
    case Follow:
        return QStringLiteral("Enchaîner après en secondes");
    case PreWait:
        return QStringLiteral("Attente avant le son en secondes");
    case Repeat:
        return QStringLiteral("Répéter les huit-temps");
    case Gain:
        return QStringLiteral("Gain en décibels");
    case State:
        return QStringLiteral("État");
    }
    return QString();
}

QVariant PlanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= Columns)
        return {};
    // Answered before the display texts, so that a screen reader gets the unit in words instead of
    // "(s)" or "(dB)".
    if (role == Qt::AccessibleTextRole)
        return spokenColumn(section);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Start:
        return QStringLiteral("Début (s)");
    case Stop:
        return QStringLiteral("Fin (s)");
    case Fade:
        return QStringLiteral("Fondu (s)");
    case Tempo:
        return QStringLiteral("Tempo (%)");
    case Follow:
        return QStringLiteral("Enchaîner (s)");
    case PreWait:
        return QStringLiteral("Attente (s)");
    case Repeat:
        return QStringLiteral("Répéter");
    case Gain:
        return QStringLiteral("Gain (dB)");
    default:
        // Columns without a unit share one name for the eye and the ear.
        return spokenColumn(section);
    }
}

Qt::ItemFlags PlanTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int c = index.column();
    // These three are worked out from the item's file and the run, so there is no text to type;
    // setData() relies on the same flag to refuse them.
    if (c != Piece && c != Variant && c != State)
        f |= Qt::ItemIsEditable;
    return f;
}

QString PlanTableModel::shown(int row, int column) const
{
    // Checked against the live items as well as m_rows: the plan may already have shrunk while the
    // model has not yet been reset.
    if (row < 0 || row >= m_rows || row >= m_run.document().items.size())
        return QString();
    const Plan::Item &item = m_run.document().items[row];
    switch (column) {
    case Label:
        return item.label;
    case Piece:
    case Variant: {
        const std::optional<PlanChoice> choice = choiceFor(m_run.file(row));
        // A file that yields no choice is shown whole under Piece, and its variant stays empty.
        if (!choice)
            return column == Piece ? Toolkit::decodeText(m_run.file(row)) : QString();
        if (column == Variant)
            return Spoken::spokenVariant(choice->variant);
        const QString folder = folderShown(choice->folder);
        const QString music = Toolkit::decodeText(choice->music);
        // Music "Valse 1" in folder "Cours/Valses/" reads "Valse 1 (Cours/Valses)".
        return folder.isEmpty() ? music : music + QStringLiteral(" (") + folder + u')';
    }
    case Start:
        return secondsShown(item.startMs);
    case Stop:
        return secondsShown(item.stopMs);
    case Fade:
        return secondsShown(item.fadeMs);
    case Tempo:
        return item.tempo > 0 ? QString::number(item.tempo) : QString();
    case Follow:
        return secondsShown(item.followMs);
    case PreWait:
        // secondsShown() blanks only negative times; here a wait of 0 is blank too.
        return item.preWaitMs > 0 ? secondsShown(item.preWaitMs) : QString();
    case Repeat:
        return repeatShown(item);
    case Gain:
        // Rounded to tenths before the test, so 0.04 dB counts as no gain and shows nothing. A
        // gain of -2.54 rounds to -25 tenths and is passed on as -2500 thousandths.
        return qRound(item.gainDb * 10) == 0
            ? QString()
            : QString::fromLatin1(Plan::secondsBytes(qRound64(item.gainDb * 10) * 100))
                  .replace('.', ',');
    case State:
        return stateText(row);
    }
    return QString();
}

QString PlanTableModel::stateText(int row) const
{
    const Plan::Runner &runner = m_run.runner();
    QString state;
    // One main state at most, in this order: playing, then a problem, then standby. With 12345 ms
    // left, (12345 + 999) / 1000 gives 13 s; a negative time left counts as 0.
    if (runner.playing() == row)
        // Whole seconds, rounded up as the window's plan line counts them: the cell changes
        // once a second, not at each tick.
        state = QStringLiteral("en cours, reste %1 s")
                    .arg((std::max(m_run.timeLeftMs(), 0) + 999) / 1000);
    else if (!m_run.problem(row).isEmpty())
        state = QStringLiteral("ne peut pas être joué : ") + m_run.problem(row);
    else if (runner.standby() == row)
        state = QStringLiteral("en attente");
    // An item playing again is not also called played. One that was played and is on standby reads
    // "joué, en attente".
    if (m_run.played(row) && runner.playing() != row)
        state = state.isEmpty() ? QStringLiteral("joué") : QStringLiteral("joué, ") + state;
    // Notes follow whatever state there is, and the separator is skipped when nothing precedes the
    // first.
    for (const QString &note : m_run.notes(row))
        state += (state.isEmpty() ? QString() : QStringLiteral(" ; ")) + note;
    return state;
}

QVariant PlanTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const int row = index.row(), column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // An editor opens on the very text the cell shows, comma included.
        return shown(row, column);
    case Qt::AccessibleTextRole: {
        // A screen reader's row reading names every cell; signs ("/", "(") go unread.
        QString value = shown(row, column);
        if (column == Piece)
            if (const std::optional<PlanChoice> choice = choiceFor(m_run.file(row)))
                value = Toolkit::decodeText(choice->music) + QStringLiteral(", dans ")
                    + folderShown(choice->folder);
        // An empty cell is still announced, as in "Fondu en secondes vide".
        return spokenColumn(column) + u' '
            + (value.isEmpty() ? QStringLiteral("vide") : Spoken::speakable(value));
    }
    case Qt::ToolTipRole:
        // An invalid value for the other columns means no tooltip.
        return column == Piece || column == State ? shown(row, column) : QVariant();
    }
    return {};
}

bool PlanTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // A directly connected receiver has finished its edit when this returns, so the refresh after
    // it reads what the plan kept.
    Q_EMIT typed(index.row(), index.column(), value.toString());
    // Whatever was kept, the cell shows it (a refused time shows the value before).
    refreshRow(index.row());
    // True means the text was handed on, not that the plan accepted it.
    return true;
}

void PlanTableModel::refreshRow(int row)
{
    if (row < 0 || row >= m_rows)
        return;
    // Forgetting the cached texts makes the next tick announce the whole playing row again rather
    // than compare with old ones.
    if (row == m_playing)
        m_playingShown.clear();
    Q_EMIT dataChanged(index(row, 0), index(row, Columns - 1));
}

void PlanTableModel::runChanged()
{
    const Plan::Runner &runner = m_run.runner();
    const int rows = m_run.isOpen() ? int(m_run.document().items.size()) : 0;
    // The revision catches changes that leave the number of rows alone, such as another plan of
    // the same length. A closed plan counts as 0 rows.
    if (m_run.revision() != m_revision || rows != m_rows) {
        beginResetModel();
        m_revision = m_run.revision();
        m_rows = rows;
        m_standby = runner.standby();
        m_playing = runner.playing();
        m_playingShown.clear();
        endResetModel();
        return;
    }
    // Without rows, the last index of the full refresh below would be invalid.
    if (m_rows == 0)
        return;
    const int standby = runner.standby(), playing = runner.playing();
    if (playing >= 0 && playing == m_playing && standby == m_standby) {
        // A tick of the same play (or an edit, which refreshes its own row): the playing
        // row's cells that show something else, one by one.
        QStringList now;
        for (int c = 0; c < Columns; ++c)
            now << shown(playing, c);
        // An empty cache differs in size from Columns, so the first tick after a clear announces
        // all the cells; later ones usually only the state with its countdown.
        for (int c = 0; c < Columns; ++c)
            if (m_playingShown.size() != Columns || m_playingShown[c] != now[c])
                Q_EMIT dataChanged(index(playing, c), index(playing, c));
        m_playingShown = now;
        return;
    }
    // The standby moved, a play began or ended, items were passed over: any row's state may
    // read otherwise. The view repaints only what it shows.
    m_standby = standby;
    m_playing = playing;
    // The cached texts belong to the row that was playing before.
    m_playingShown.clear();
    Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, Columns - 1));
}
