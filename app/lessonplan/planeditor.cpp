// SPDX-License-Identifier: GPL-3.0-or-later
#include "planeditor.h"

#include "planrun.h"

#include <plan/seconds.h>
#include <toolkit/error.h>
#include <toolkit/guard.h>
#include <toolkit/text.h>

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString PlanFiles =
    QStringLiteral("Programmes de cours (*.m3u8 *.m3u);;Tous les fichiers (*)");

// Seconds as the editor shows them: one decimal after a comma, none for whole seconds.
QString secondsShown(int ms)
{
    return ms < 0 ? QString() : QString::fromLatin1(Plan::tenthsBytes(ms)).replace('.', ',');
}

// What was typed: seconds with a comma or a point; empty gives empty (none), nonsense nothing.
std::optional<int> typedSeconds(const QString &text, bool *empty)
{
    *empty = text.trimmed().isEmpty();
    if (*empty)
        return -1;
    const std::optional<qint64> ms = Plan::parseSeconds(text.toUtf8());
    if (!ms || *ms < 0 || *ms > Plan::MaximumTimeMs)
        return std::nullopt;
    return int(*ms);
}

QTableWidgetItem *cell(const QString &text, bool editable)
{
    auto *item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

} // namespace

PlanEditor::PlanEditor(PlanRun &run, QWidget *window)
    : QWidget(window, Qt::Window)
    , m_run(run)
{
    setObjectName(QStringLiteral("PlanEditor"));
    setWindowTitle(QStringLiteral("Programme du cours"));
    resize(900, 480);

    auto *nameLabel = new QLabel(QStringLiteral("&Nom du programme :"), this);
    nameField = new QLineEdit(this);
    nameField->setObjectName(QStringLiteral("PlanName"));
    nameLabel->setBuddy(nameField);

    table = new QTableWidget(0, Columns, this);
    table->setObjectName(QStringLiteral("PlanRows"));
    table->setAccessibleName(QStringLiteral("Exercices du programme"));
    table->setAccessibleDescription(
        QStringLiteral("Une ligne par exercice. F2 modifie l'exercice ou un temps, Entrée écoute "
                       "l'exercice depuis son début, Suppr le retire, Ctrl+Haut et Ctrl+Bas le "
                       "déplacent"));
    table->setHorizontalHeaderLabels({QStringLiteral("Exercice"), QStringLiteral("Musique"),
                                      QStringLiteral("Variante"), QStringLiteral("Début (s)"),
                                      QStringLiteral("Fin (s)"), QStringLiteral("Fondu (s)"),
                                      QStringLiteral("État")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    table->setTabKeyNavigation(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);

    status = new QLabel(this);
    status->setObjectName(QStringLiteral("PlanStatus"));
    status->setWordWrap(true);
    status->setTextFormat(Qt::PlainText);
    status->setAccessibleName(QStringLiteral("Messages du programme"));

    const auto button = [this](const QString &text, std::function<void()> action) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this,
                Toolkit::guarded([action = std::move(action)] { action(); }));
        return b;
    };
    newButton = button(QStringLiteral("N&ouveau"), [this] { newPlan(); });
    openButton = button(QStringLiteral("Ou&vrir…"), [this] { openPlan(); });
    saveButton = button(QStringLiteral("&Enregistrer"), [this] { savePlan(); });
    saveAsButton = button(QStringLiteral("Enregistrer &sous…"), [this] { savePlanAs(); });
    upButton = button(QStringLiteral("&Monter"), [this] { moveUp(); });
    downButton = button(QStringLiteral("&Descendre"), [this] { moveDown(); });
    removeButton = button(QStringLiteral("&Retirer"), [this] { removeRow(); });
    listenButton = button(QStringLiteral("É&couter"), [this] { listen(); });
    standbyButton = button(QStringLiteral("Mettre en &attente"), [this] { putOnStandby(); });

    auto *top = new QHBoxLayout;
    top->addWidget(nameLabel);
    top->addWidget(nameField, 1);
    for (QPushButton *b : {newButton, openButton, saveButton, saveAsButton})
        top->addWidget(b);
    auto *rows = new QHBoxLayout;
    for (QPushButton *b : {listenButton, standbyButton, upButton, downButton, removeButton})
        rows->addWidget(b);
    rows->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table, 1);
    layout->addLayout(rows);
    layout->addWidget(status);

    const auto key = [this](QKeySequence sequence, std::function<void()> action) {
        auto *shortcut = new QShortcut(sequence, table);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this,
                Toolkit::guarded([action = std::move(action)] { action(); }));
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { moveUp(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { moveDown(); });
    key(QKeySequence(Qt::Key_Delete), [this] { removeRow(); });
    key(QKeySequence(Qt::Key_Return), [this] { listen(); });
    key(QKeySequence(Qt::Key_Enter), [this] { listen(); });
    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, Toolkit::guarded([this] { savePlan(); }));

    connect(nameField, &QLineEdit::textEdited, this,
            Toolkit::guarded([this](const QString &name) { m_run.setName(name); }));
    connect(table, &QTableWidget::cellChanged, this,
            Toolkit::guarded([this](int row, int column) { cellEdited(row, column); }));
    connect(table, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(&m_run, &PlanRun::changed, this, &PlanEditor::runChanged);

    askPath = [this](bool forSaving) {
        return forSaving ? QFileDialog::getSaveFileName(
                   this, QStringLiteral("Enregistrer le programme"), QString(), PlanFiles)
                         : QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir un programme"),
                                                        QString(), PlanFiles);
    };
    askOverwrite = [this] {
        return QMessageBox::warning(
                   this, QStringLiteral("Programme du cours"),
                   QStringLiteral("Le fichier du programme a été modifié en dehors de Velmaro "
                                  "depuis son ouverture. L'enregistrer quand même remplace ces "
                                  "changements."),
                   QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel)
            == QMessageBox::Save;
    };
    runChanged();
}

void PlanEditor::say(const QString &text)
{
    status->setText(text);
}

void PlanEditor::runChanged()
{
    if (m_run.revision() != m_revision) {
        rebuild();
        return;
    }
    m_filling = true;
    for (int row = 0; row < table->rowCount(); ++row)
        updateRow(row);
    m_filling = false;
    updateButtons();
}

void PlanEditor::rebuild()
{
    m_revision = m_run.revision();
    const int selected = table->currentRow();
    m_filling = true;
    const int count = int(m_run.document().items.size());
    table->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        const std::optional<PlanChoice> choice = choiceFor(m_run.file(row));
        table->setItem(row, Label, cell(QString(), true));
        table->setItem(row, Piece,
                       cell(choice ? Toolkit::decodeText(choice->folder + choice->music)
                                   : Toolkit::decodeText(m_run.file(row)),
                            false));
        table->setItem(row, Variant,
                       cell(choice ? Toolkit::decodeText(choice->variant) : QString(), false));
        for (Column c : {Start, Stop, Fade})
            table->setItem(row, c, cell(QString(), true));
        table->setItem(row, State, cell(QString(), false));
        updateRow(row);
    }
    m_filling = false;
    if (count > 0)
        table->setCurrentCell(std::clamp(selected, 0, count - 1), Label);
    QString warnings = m_run.warnings().join(QLatin1Char('\n'));
    say(warnings);
    updateButtons();
}

void PlanEditor::updateRow(int row)
{
    const Plan::Item &item = m_run.document().items[row];
    const Plan::Runner &runner = m_run.runner();
    const auto set = [this, row](Column column, const QString &text) {
        QTableWidgetItem *c = table->item(row, column);
        // An editor open on the cell keeps what is being typed, and gives it when done.
        if (c && c->text() != text)
            c->setText(text);
    };
    set(Label, item.label);
    set(Start, secondsShown(item.startMs));
    set(Stop, secondsShown(item.stopMs));
    set(Fade, secondsShown(item.fadeMs));
    QString state;
    if (runner.playing() == row)
        state = QStringLiteral("en cours, reste ")
            + QString::fromLatin1(Plan::tenthsBytes(m_run.timeLeftMs())).replace('.', ',')
            + QStringLiteral(" s");
    else if (!m_run.problem(row).isEmpty())
        state = QStringLiteral("ne peut pas être joué : ") + m_run.problem(row);
    else if (runner.standby() == row)
        state = QStringLiteral("en attente");
    if (m_run.played(row) && runner.playing() != row)
        state = state.isEmpty() ? QStringLiteral("joué") : QStringLiteral("joué, ") + state;
    for (const QString &note : m_run.notes(row))
        state += (state.isEmpty() ? QString() : QStringLiteral(" ; ")) + note;
    set(State, state);
}

void PlanEditor::updateButtons()
{
    const bool open = m_run.isOpen();
    const int row = table->currentRow();
    const int count = table->rowCount();
    const bool rearrange = m_run.canRearrange();
    if (!nameField->hasFocus())
        nameField->setText(open ? m_run.document().name : QString());
    nameField->setEnabled(open);
    saveButton->setEnabled(open);
    saveAsButton->setEnabled(open);
    upButton->setEnabled(rearrange && row > 0);
    downButton->setEnabled(rearrange && row >= 0 && row + 1 < count);
    removeButton->setEnabled(rearrange && row >= 0);
    listenButton->setEnabled(row >= 0);
    standbyButton->setEnabled(row >= 0);
    QString title = QStringLiteral("Programme du cours");
    if (open)
        title += QStringLiteral(" — ") + m_run.name()
            + (m_run.modified() ? QStringLiteral(" *") : QString());
    setWindowTitle(title);
}

void PlanEditor::cellEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= m_run.document().items.size())
        return;
    const QString text = table->item(row, column)->text();
    if (column == Label) {
        m_run.setLabel(row, text);
        return;
    }
    if (column != Start && column != Stop && column != Fade)
        return;
    Plan::Item item = m_run.document().items[row];
    bool empty = false;
    const std::optional<int> ms = typedSeconds(text, &empty);
    if (!ms) {
        say(QStringLiteral("« %1 » n'est pas un temps en secondes (par exemple 12,5) : la valeur "
                           "d'avant est gardée.")
                .arg(text));
    } else if (column == Start) {
        item.startMs = empty ? 0 : *ms;
    } else if (column == Stop) {
        item.stopMs = *ms;
    } else {
        item.fadeMs = std::min(*ms, Plan::MaximumFadeMs);
    }
    if (ms && item.stopMs >= 0 && item.stopMs <= item.startMs) {
        say(QStringLiteral("La fin doit venir après le début : l'exercice est joué jusqu'à la "
                           "fin de la musique."));
        item.stopMs = -1;
    } else if (ms) {
        say(QString());
    }
    m_run.setTimes(row, item.startMs, item.stopMs, item.fadeMs);
    // The cell shows what was kept.
    m_filling = true;
    updateRow(row);
    m_filling = false;
}

void PlanEditor::newPlan()
{
    m_run.openNew();
    say(QStringLiteral("Nouveau programme : ajoutez-y des variantes par « Ajouter au programme » "
                       "dans le menu de la liste des variantes."));
}

void PlanEditor::openPlan()
{
    const QString path = askPath(false);
    if (!path.isEmpty())
        openPlan(path);
}

void PlanEditor::openPlan(const QString &path)
{
    const QString failed = m_run.open(QFile::encodeName(path));
    if (!failed.isEmpty())
        Toolkit::showError(failed);
}

bool PlanEditor::savePlan()
{
    if (!m_run.isOpen())
        return true;
    if (m_run.path().isEmpty())
        return savePlanAs();
    return saveTo(m_run.path());
}

bool PlanEditor::savePlanAs()
{
    if (!m_run.isOpen())
        return true;
    QString path = askPath(true);
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive)
        && !path.endsWith(QLatin1String(".m3u"), Qt::CaseInsensitive))
        path += QStringLiteral(".m3u8");
    return saveTo(QFile::encodeName(path));
}

bool PlanEditor::saveTo(const QByteArray &path)
{
    const bool overwrite = path == m_run.path() && m_run.changedOnDisk();
    if (overwrite && !askOverwrite()) {
        say(QStringLiteral("Pas enregistré : le fichier modifié ailleurs est resté tel quel."));
        return false;
    }
    const QString failed = m_run.saveAs(path, overwrite);
    if (!failed.isEmpty()) {
        Toolkit::showError(failed);
        return false;
    }
    say(QStringLiteral("Programme enregistré."));
    updateButtons();
    return true;
}

void PlanEditor::moveUp()
{
    const int row = table->currentRow();
    if (row <= 0 || !m_run.canRearrange())
        return;
    m_run.moveItem(row, row - 1);
    table->setCurrentCell(row - 1, table->currentColumn());
}

void PlanEditor::moveDown()
{
    const int row = table->currentRow();
    if (row < 0 || row + 1 >= table->rowCount() || !m_run.canRearrange())
        return;
    m_run.moveItem(row, row + 1);
    table->setCurrentCell(row + 1, table->currentColumn());
}

void PlanEditor::removeRow()
{
    const int row = table->currentRow();
    if (row >= 0 && m_run.canRearrange())
        m_run.removeItem(row);
}

void PlanEditor::listen()
{
    const int row = table->currentRow();
    if (row >= 0)
        m_run.listen(row);
}

void PlanEditor::putOnStandby()
{
    const int row = table->currentRow();
    if (row >= 0)
        m_run.setStandby(row);
}
