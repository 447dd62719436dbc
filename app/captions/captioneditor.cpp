// SPDX-License-Identifier: GPL-3.0-or-later
#include "captioneditor.h"

#include <cues/cueentry.h>
#include <cues/timereadout.h>
#include <cuewriter/timetext.h>
#include <toolkit/savefile.h>
#include <toolkit/text.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>

namespace {

// Shows one cue file as a table and writes it back, with m_document holding the truth and the
// table only a copy of it. An edit in a cell goes through itemChanged() into the document, fill()
// then rebuilds the table from it, and changed() checks the result and withdraws earlier warnings.
// Noted times enter through takeTaps(), which counts them so that a save can tell the store how
// many to forget. save() composes, warns, writes, then reads the file again.
QString noteFor(const CueRow &row)
{
    if (row.caption == QLatin1String("*"))
        return QStringLiteral("(titre de la musique)");
    if (row.tap)
        return QStringLiteral("(temps noté)");
    // The reader takes a byte-order mark for the start of the first caption, time and all.
    if (row.caption.startsWith(QChar(0xFEFF)))
        return QStringLiteral("(marque d'ordre des octets : lue au temps 0)");
    if (row.tenths == CueTerminatorTenths && row.caption.isEmpty())
        return QStringLiteral("(fin de la liste)");
    return QString();
}

} // namespace

CaptionEditor::CaptionEditor(const QByteArray &cuePath, const QString &title,
                             std::function<QString(int)> playFrom, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_cuePath(cuePath)
    , m_document(CueDocument::read(cuePath))
    , m_playFrom(std::move(playFrom))
{
    setObjectName(QStringLiteral("CaptionEditor"));
    // Once closeEvent() accepts, the widget is destroyed, and with it any rows that were not
    // saved.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Textes de la musique — %1").arg(title));
    table = new QTableWidget(0, 3, this);
    table->setAccessibleName(QStringLiteral("Textes"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Temps (s)"), QStringLiteral("Texte"), QString()});
    table->horizontalHeader()->setSectionResizeMode(CaptionColumn, QHeaderView::Stretch);
    table->verticalHeader()->setVisible(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The arrows go from cell to cell; Tab goes on to the buttons, as everywhere else.
    table->setTabKeyNavigation(false);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    addButton = new QPushButton(QStringLiteral("Ajouter"), this);
    removeButton = new QPushButton(QStringLiteral("Supprimer"), this);
    playButton = new QPushButton(QStringLiteral("Écouter d'ici"), this);
    saveButton = new QPushButton(QStringLiteral("Enregistrer"), this);
    closeButton = new QPushButton(QStringLiteral("Fermer"), this);
    message = new QLabel(this);
    // Messages quote what the user typed and the file's name; plain text keeps signs such as <
    // from being read as markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {addButton, removeButton, playButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    auto *column = new QVBoxLayout(this);
    column->addWidget(table);
    column->addWidget(message);
    column->addLayout(buttons);
    resize(560, 420);

    connect(table, &QTableWidget::itemChanged, this, &CaptionEditor::itemChanged);
    connect(addButton, &QPushButton::clicked, this, &CaptionEditor::addRow);
    connect(removeButton, &QPushButton::clicked, this, &CaptionEditor::removeRow);
    connect(playButton, &QPushButton::clicked, this, &CaptionEditor::playRow);
    connect(saveButton, &QPushButton::clicked, this, &CaptionEditor::save);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // No row is made current at first. changed() then shows at once any refusal the file gives as
    // it was read.
    fill(-1);
    changed();
}

void CaptionEditor::fill(int current)
{
    // Setting items emits itemChanged; without this flag the filling would be taken for the user's
    // edits and would start itself again.
    m_filling = true;
    const QChar point = regionalDecimalPoint();
    const QList<CueRow> &rows = m_document.rows();
    table->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const CueRow &row = rows.at(i);
        auto *time = new QTableWidgetItem(tenthsText(row.tenths, point));
        time->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(i, TimeColumn, time);
        table->setItem(i, CaptionColumn, new QTableWidgetItem(row.caption));
        auto *note = new QTableWidgetItem(noteFor(row));
        // Without the editable flag the note cannot be typed over: it is derived from the row at
        // each filling.
        note->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(i, NoteColumn, note);
    }
    table->resizeColumnToContents(TimeColumn);
    table->resizeColumnToContents(NoteColumn);
    // An index of -1, or one past the end, selects nothing here, as when the last remaining row
    // has been removed.
    if (current >= 0 && current < rows.size())
        table->setCurrentCell(current, CaptionColumn);
    m_filling = false;
}

void CaptionEditor::takeTaps(const QList<int> &taps)
{
    // m_tapsTaken is an index into the store's list: with 2 taken and 3 in the list, only the
    // third is added. This holds as long as new times come at the end of the list. last stays -1
    // when there is nothing new, and the table, with any cell being edited, is left alone.
    int last = -1;
    for (; m_tapsTaken < taps.size(); ++m_tapsTaken)
        last = m_document.addTap(taps.at(m_tapsTaken));
    if (last >= 0) {
        fill(last);
        changed();
    }
}

void CaptionEditor::itemChanged(QTableWidgetItem *item)
{
    if (m_filling)
        return;
    // The row is kept apart because fill() replaces the table's items and deletes the old ones:
    // item must not be used after it.
    const int row = item->row();
    if (item->column() == TimeColumn) {
        const std::optional<qint64> tenths = parseTenths(item->text());
        if (!tenths) {
            // The message is built before fill(), which puts the document's time back in the cell.
            // The return skips changed(), which would overwrite the message.
            say(QStringLiteral("Ligne %1 : « %2 » n'est pas un temps en secondes, comme 12,3.")
                    .arg(row + 1)
                    .arg(item->text()));
            fill(row);
            return;
        }
        // The row made current is the one setTime() gives back, not the one that was edited.
        fill(m_document.setTime(row, *tenths));
    } else if (item->column() == CaptionColumn) {
        m_document.setCaption(row, item->text());
        fill(row);
    }
    m_edited = true;
    changed();
}

void CaptionEditor::addRow()
{
    const int current = table->currentRow();
    // A new row starts at the current row's time, or at 0 when no row is current.
    const qint64 tenths = current >= 0 ? m_document.rows().at(current).tenths : 0;
    const int row = m_document.insertRow(tenths, QString());
    fill(row);
    table->setFocus();
    m_edited = true;
    changed();
}

void CaptionEditor::removeRow()
{
    const int current = table->currentRow();
    if (current < 0)
        return;
    m_document.removeRow(current);
    // The row that moves up becomes current, or the new last one: removing index 4 of 5 rows gives
    // min(4, 3) = 3.
    fill(qMin(current, int(m_document.rows().size()) - 1));
    m_edited = true;
    changed();
}

void CaptionEditor::playRow()
{
    const int current = table->currentRow();
    if (current < 0) {
        say(QStringLiteral("Choisissez d'abord la ligne d'où écouter."));
        return;
    }
    // Tenths become milliseconds: 123 (12,3 s) gives 12300. The product is held in 64 bits and
    // capped, since 21474837 tenths would already exceed an int.
    const qint64 ms = m_document.rows().at(current).tenths * 100;
    // An empty answer means the play was started, and clears the message.
    say(m_playFrom(int(qMin<qint64>(ms, INT_MAX))));
}

void CaptionEditor::say(const QString &text)
{
    message->setText(text);
}

// After each change: a refusal shows at once, naming its row; warnings wait for "Enregistrer".
void CaptionEditor::changed()
{
    // Forgetting the warnings makes the next save show them again, and clearing m_closing makes
    // the next close ask again if there are unsaved edits: a consent given before a change does
    // not cover it.
    m_warned.clear();
    m_closing = false;
    saveButton->setText(QStringLiteral("Enregistrer"));
    say(m_document.compose().error);
}

bool CaptionEditor::save()
{
    // An error stops the save outright. Warnings stop it once: the same list at the next press is
    // passed over, while a different list is shown first.
    const CueDocument::Composed composed = m_document.compose();
    if (!composed.error.isEmpty()) {
        say(composed.error);
        return false;
    }
    if (!composed.warnings.isEmpty() && composed.warnings != m_warned) {
        m_warned = composed.warnings;
        say(composed.warnings.join(u'\n')
            + QStringLiteral("\nAppuyez de nouveau sur « Enregistrer quand même » pour écrire "
                             "le fichier."));
        saveButton->setText(QStringLiteral("Enregistrer quand même"));
        return false;
    }
    // On failure the rows, m_edited and the count of times taken stay as they were, so the save
    // can be tried again.
    const QString failed = Toolkit::saveWithBackup(m_cuePath, composed.bytes);
    if (!failed.isEmpty()) {
        say(failed);
        return false;
    }
    // The count restarts at 0 as the store drops that many times from its list: after 3 are saved,
    // the next one noted is at index 0. Keeping the old count would skip it.
    Q_EMIT saved(m_cuePath, std::exchange(m_tapsTaken, 0));
    const int current = table->currentRow();
    // The table now shows what the reader makes of the written file, no longer the rows as they
    // were typed.
    m_document = CueDocument::read(m_cuePath);
    m_edited = false;
    fill(current);
    changed();
    // Said after changed(), which would clear it.
    say(QStringLiteral("Enregistré dans « %1 ».").arg(Toolkit::decodeText(m_cuePath)));
    return true;
}

// With unsaved edits the first close sets m_closing and is refused; a second one goes through,
// unless changed() ran in between. m_closing is not touched when nothing was edited.
void CaptionEditor::closeEvent(QCloseEvent *event)
{
    // The times noted stay with the window until saved; typed captions would be lost.
    if (m_edited && !std::exchange(m_closing, true)) {
        say(QStringLiteral("Les changements ne sont pas enregistrés : fermez de nouveau pour "
                           "les abandonner."));
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
