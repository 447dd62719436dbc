// SPDX-License-Identifier: GPL-3.0-or-later
#include "planeditor.h"

#include "planrun.h"
#include "plantablemodel.h"

#include <plan/seconds.h>
#include <toolkit/accessibility.h>
#include <toolkit/error.h>
#include <toolkit/guard.h>

#include <QAccessible>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

// Shows the lesson plan as a table and turns keys, buttons and typed cells into requests to the
// PlanRun, which holds the plan. Typed text comes from the model's signal to cellTyped() or
// settingTyped(), which check it before the run gets it. What is shown is read back from the run
// by modelReset(), showLevels() and updateButtons(). New and open pass through mayDiscard() first,
// and saving ends in saveTo(). The column names of the editor and the model are used for one
// another, hence this check that they agree.
static_assert(int(PlanEditor::State) == int(PlanTableModel::State)
              && int(PlanEditor::Columns) == int(PlanTableModel::Columns));

namespace {

const QString PlanFiles =
    QStringLiteral("Programmes de cours (*.m3u8 *.m3u);;Tous les fichiers (*)");
const QString Title = QStringLiteral("Programme du cours");
const QString PlaceKey = QStringLiteral("planEditor/geometry");

// QSettings cannot be copied: the unnamed object is built directly in the caller's place. Being
// temporary there, it writes its changes out as it goes.
QSettings settings()
{
    return QSettings(QSettings::UserScope, QStringLiteral("Velmaro"), QStringLiteral("velmaro"));
}

// What was typed: seconds with a comma or a point; empty gives empty (none), nonsense nothing.
std::optional<int> typedSeconds(const QString &text, bool *empty)
{
    *empty = text.trimmed().isEmpty();
    // The -1 is for a caller that wants "none", as the end of an item does; one that wants another
    // value looks at the flag.
    if (*empty)
        return -1;
    const std::optional<qint64> ms = Plan::parseSeconds(text.toUtf8());
    // The range is checked in 64 bits, before the value is narrowed to int.
    if (!ms || *ms < 0 || *ms > Plan::MaximumTimeMs)
        return std::nullopt;
    return int(*ms);
}

// A cell being typed in keeps what is typed when the run refreshes its row meanwhile.
class TypingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // isModified() is false until the user types, so the first filling of the cell goes
        // through; only later ones are held back.
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && line->isModified())
            return;
        QStyledItemDelegate::setEditorData(editor, index);
    }
};

} // namespace

// The order matters in places: the table needs its model before its selection can be followed, and
// the default target is set before its signal is connected. The questions to the user are kept in
// askPath, askOverwrite and askSaveChanges, which the methods call instead of opening dialogs
// themselves.
PlanEditor::PlanEditor(PlanRun &run, QWidget *window)
    : QWidget(window, Qt::Tool)
    , m_run(run)
    , m_window(*window)
{
    Toolkit::installAccessibleInterfaces(); // its fields read whole, as the window's
    setObjectName(QStringLiteral("PlanEditor"));
    setWindowTitle(Title);
    resize(900, 480);

    auto *nameLabel = new QLabel(QStringLiteral("&Nom du programme :"), this);
    nameField = new QLineEdit(this);
    nameField->setObjectName(QStringLiteral("PlanName"));
    // The buddy gives the field the label's Alt key and its accessible name.
    nameLabel->setBuddy(nameField);

    model = new PlanTableModel(run, this);
    table = new QTableView(this);
    table->setObjectName(QStringLiteral("PlanRows"));
    table->setModel(model);
    // A view does not own its delegate; the table as parent frees it.
    table->setItemDelegate(new TypingDelegate(table));
    table->setAccessibleName(QStringLiteral("Exercices du programme"));
    table->setAccessibleDescription(
        QStringLiteral("Une ligne par exercice. F2 modifie l'exercice ou un temps, Entrée écoute "
                       "l'exercice depuis son début, Suppr le retire, Ctrl+Haut et Ctrl+Bas le "
                       "déplacent"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the table instead of walking through its cells, so the controls after it can be
    // reached from the keyboard.
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideMiddle);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows of one line each: the view never measures the plan's rows one by one.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One line of text and 8 pixels of room: a font 17 high gives rows of 25.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->verticalHeader()->setVisible(false);
    table->installEventFilter(this);

    // Reached by Tab after the table, as the buttons of the top line are.
    levelsBox = new QCheckBox(QStringLiteral("Niveaux é&galisés"), this);
    levelsBox->setObjectName(QStringLiteral("PlanLevels"));
    levelsBox->setAccessibleDescription(
        QStringLiteral("Chaque exercice est joué à la même intensité, la cible, sans saturer"));
    auto *targetLabel = new QLabel(QStringLiteral("Ci&ble des niveaux :"), this);
    targetField = new QDoubleSpinBox(this);
    targetField->setObjectName(QStringLiteral("PlanTarget"));
    targetField->setRange(Plan::MinimumTargetLufs, Plan::MaximumTargetLufs);
    targetField->setDecimals(1);
    targetField->setSingleStep(1);
    targetField->setSuffix(QStringLiteral(" LUFS"));
    // valueChanged is connected further down, so this default does not reach the run as an edit.
    targetField->setValue(Plan::DefaultTargetLufs);
    // Taken once typed (Enter, or the focus gone), not at each key: "-1" on the way to "-14".
    targetField->setKeyboardTracking(false);
    // A number typed outside the range becomes the nearest bound, instead of going back to the
    // value before.
    targetField->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // Named by its label, as the name field is: a screen reader says it once, then the value
    // with its unit.
    targetLabel->setBuddy(targetField);

    status = new QLabel(this);
    status->setObjectName(QStringLiteral("PlanStatus"));
    status->setWordWrap(true);
    // Names and typed text appear in the messages; as plain text, a "<b>" in them is shown as it
    // stands.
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
    addButton = button(QStringLiteral("Ajouter la musique c&hoisie"), [this] { addChosen(); });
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
    // The plan's other settings, beneath its name.
    auto *levels = new QHBoxLayout;
    levels->addWidget(levelsBox);
    levels->addSpacing(12);
    levels->addWidget(targetLabel);
    levels->addWidget(targetField);
    levels->addStretch(1);
    auto *rows = new QHBoxLayout;
    for (QPushButton *b :
         {addButton, listenButton, standbyButton, upButton, downButton, removeButton})
        rows->addWidget(b);
    rows->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(levels);
    layout->addWidget(table, 1);
    layout->addLayout(rows);
    layout->addWidget(status);

    const auto key = [this](QKeySequence sequence, std::function<void()> action) {
        // With WidgetShortcut the key acts only while the table itself has the focus. In a cell
        // being typed in, the focus is on its field, and Delete or Enter stays with the typing.
        auto *shortcut = new QShortcut(sequence, table);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this,
                Toolkit::guarded([action = std::move(action)] { action(); }));
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { moveUp(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { moveDown(); });
    key(QKeySequence(Qt::Key_Delete), [this] { removeRow(); });
    // Return is the main key and Enter the keypad's; Qt tells them apart, so both are bound.
    key(QKeySequence(Qt::Key_Return), [this] { listen(); });
    key(QKeySequence(Qt::Key_Enter), [this] { listen(); });
    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, Toolkit::guarded([this] { savePlan(); }));

    // textEdited comes from typing alone, not from setText(): showing a plan's name does not send
    // it back to the run as a change.
    connect(nameField, &QLineEdit::textEdited, this,
            Toolkit::guarded([this](const QString &name) { m_run.setName(name); }));
    connect(levelsBox, &QCheckBox::toggled, this, Toolkit::guarded([this] { levelsEdited(); }));
    connect(targetField, &QDoubleSpinBox::valueChanged, this,
            Toolkit::guarded([this] { levelsEdited(); }));
    connect(model, &PlanTableModel::typed, this,
            Toolkit::guarded([this](int row, int column, const QString &text) {
                cellTyped(row, column, text);
            }));
    // Taken before the reset, which clears the table's current cell. With no current row, the
    // first is kept.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_keptRow = std::max(currentRow(), 0); });
    // Connected after setModel(), whose own connection comes first: the view has let go of its old
    // cells when modelReset() chooses the current one.
    connect(model, &QAbstractItemModel::modelReset, this, &PlanEditor::modelReset);
    // This selection model was made by setModel(); giving the table another model would need this
    // connection made again.
    connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { updateButtons(); });
    connect(&m_run, &PlanRun::changed, this, &PlanEditor::runChanged);

    // Both dialogs give an empty path when cancelled, which the callers take as "do nothing".
    askPath = [this](bool forSaving) {
        return forSaving ? QFileDialog::getSaveFileName(
                   this, QStringLiteral("Enregistrer le programme"), QString(), PlanFiles)
                         : QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir un programme"),
                                                        QString(), PlanFiles);
    };
    // Cancel is the default button, so a hasty Enter leaves the changed file alone.
    askOverwrite = [this] {
        return QMessageBox::warning(
                   this, Title,
                   QStringLiteral("Le fichier du programme a été modifié en dehors de Velmaro "
                                  "depuis son ouverture. L'enregistrer quand même remplace ces "
                                  "changements."),
                   QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel)
            == QMessageBox::Save;
    };
    askSaveChanges = [this] {
        // The question can come while the editor is hidden; the box then belongs to the main
        // window.
        QMessageBox box(
            QMessageBox::Warning, Title,
            QStringLiteral("Enregistrer les modifications du programme « %1 » ?").arg(m_run.name()),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
            isVisible() ? this : &m_window);
        // In French whether or not Qt's own translations are loaded.
        box.button(QMessageBox::Save)->setText(QStringLiteral("Enregistrer"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("Ne pas enregistrer"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Annuler"));
        box.setDefaultButton(QMessageBox::Save);
        // Escape, or closing the box, answers Cancel, and mayDiscard() then keeps the plan.
        box.setEscapeButton(QMessageBox::Cancel);
        return box.exec();
    };
    // The first filling, for a run that may have a plan open already. It touches the widgets made
    // above, so it comes last.
    modelReset();
}

PlanEditor::~PlanEditor()
{
    // When QWidget's destructor hides the window, this class's hideEvent() can no longer be
    // reached; an editor still on screen keeps its place here.
    if (isVisible())
        keepPlace();
}

void PlanEditor::say(const QString &text)
{
    if (status->text() != text)
        status->setText(text);
}

// The current row, or -1 when there is none; the callers compare with 0 before using it.
int PlanEditor::currentRow() const
{
    const QModelIndex current = table->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PlanEditor::setCurrent(int row, int column)
{
    table->setCurrentIndex(model->index(row, column));
}

void PlanEditor::runChanged()
{
    updateButtons();
}

void PlanEditor::modelReset()
{
    // Another plan or other rows: the current row stays where it was, as near as can be.
    const int count = model->rowCount();
    // With row 5 kept and a new plan of 3 rows, the last row, 2, becomes current. An empty plan is
    // left out, since the clamp would have an upper bound of -1.
    if (count > 0)
        setCurrent(std::clamp(m_keptRow, 0, count - 1), Label);
    // A hidden editor is not measured; showEvent() does it when it appears.
    if (isVisible())
        table->resizeColumnsToContents();
    // Another plan shows its own name, even where the old one was being typed.
    const QString name = m_run.isOpen() ? m_run.document().name : QString();
    if (nameField->text() != name)
        nameField->setText(name);
    // Without warnings this empties the status line. A method with a message of its own therefore
    // speaks after its call to the run, as newPlan() and addChosen() do.
    say(m_run.warnings().join(QLatin1Char('\n')));
    showLevels();
    updateButtons();
}

void PlanEditor::showLevels()
{
    const bool open = m_run.isOpen();
    const bool matched = open && m_run.document().levelsMatched;
    // Without the blockers, setChecked() and setValue() would call levelsEdited(), and merely
    // showing a plan would write its levels to the run.
    const QSignalBlocker quietBox(levelsBox);
    const QSignalBlocker quietTarget(targetField);
    levelsBox->setChecked(matched);
    targetField->setValue(open ? m_run.document().targetLufs : Plan::DefaultTargetLufs);
    levelsBox->setEnabled(open);
    // The target can be typed only while the levels are matched.
    targetField->setEnabled(matched);
}

void PlanEditor::levelsEdited()
{
    // The plan's, and the run's from its next play on.
    m_run.setLevels(levelsBox->isChecked(), targetField->value());
    // Read back from the run, so the fields show what it holds and the target is enabled or not
    // with the box.
    showLevels();
}

// Called for a change of the run, of the rows or of the current row. It works everything out again
// from their state, so it may be called at any time and as often as needed.
void PlanEditor::updateButtons()
{
    const bool open = m_run.isOpen();
    const int row = currentRow();
    const int count = model->rowCount();
    const bool rearrange = m_run.canRearrange();
    const QString name = open ? m_run.document().name : QString();
    // While the name is being typed it is left alone: writing it again would move the cursor.
    // modelReset() does replace it, for another plan.
    if (!nameField->hasFocus() && nameField->text() != name)
        nameField->setText(name);
    nameField->setEnabled(open);
    saveButton->setEnabled(open);
    saveAsButton->setEnabled(open);
    // Not tied to an open plan: addChosen() shows the run's reason when nothing can be added.
    addButton->setEnabled(!m_run.planPlaying());
    // With no current row, row is -1 and each of these tests fails, the three below included.
    upButton->setEnabled(rearrange && row > 0);
    downButton->setEnabled(rearrange && row >= 0 && row + 1 < count);
    removeButton->setEnabled(rearrange && row >= 0);
    listenButton->setEnabled(row >= 0);
    standbyButton->setEnabled(row >= 0);
    // A colon rather than a dash, which a screen reader reads out as a sign.
    QString title = Title;
    if (open)
        title += QStringLiteral(" : ") + m_run.name()
            + (m_run.modified() ? QStringLiteral(", modifié") : QString());
    setWindowTitle(title);
}

// Checks the text typed in a cell and passes it to the run: a label as it is, the settings by
// settingTyped(), the three times here. A text that cannot be read leaves the old value and says
// so.
void PlanEditor::cellTyped(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_run.document().items.size())
        return;
    if (column == Label) {
        m_run.setLabel(row, text);
        return;
    }
    // This leans on the order of the columns: one added between Tempo and Gain comes to
    // settingTyped(), where the last branch would read it as a gain.
    if (column >= Tempo && column <= Gain) {
        settingTyped(row, column, text);
        return;
    }
    if (column != Start && column != Stop && column != Fade)
        return;
    // A copy: the plan itself changes only through the run's calls.
    Plan::Item item = m_run.document().items[row];
    bool empty = false;
    const std::optional<int> ms = typedSeconds(text, &empty);
    if (!ms) {
        say(QStringLiteral("« %1 » n'est pas un temps en secondes (par exemple 12,5) : la valeur "
                           "d'avant est gardée.")
                .arg(text));
    } else if (column == Start) {
        // "12,5" gives 12500; an emptied start goes back to the beginning of the music.
        item.startMs = empty ? 0 : *ms;
    } else if (column == Stop) {
        // An emptied end gives -1, which means playing to the end of the music.
        item.stopMs = *ms;
    } else {
        item.fadeMs = std::min(*ms, Plan::MaximumFadeMs);
    }
    // Checked whichever time was typed: with an end at 15 s, moving the start to 20 s drops the
    // end just as typing an end too early does.
    if (ms && item.stopMs >= 0 && item.stopMs <= item.startMs) {
        say(QStringLiteral("La fin doit venir après le début : l'exercice est joué jusqu'à la "
                           "fin de la musique."));
        item.stopMs = -1;
    } else if (ms) {
        say(QString());
    }
    // After a text that was refused, the copy is unchanged and the times passed are those the item
    // had.
    m_run.setTimes(row, item.startMs, item.stopMs, item.fadeMs);
}

// Reads one setting into a copy of the item. Each branch either changes the copy or fills refusal,
// and only a copy without a refusal goes to the run.
void PlanEditor::settingTyped(int row, int column, const QString &text)
{
    Plan::Item item = m_run.document().items[row];
    const QString typed = text.trimmed();
    const bool empty = typed.isEmpty();
    QString refusal;
    if (column == Tempo) {
        // toInt() accepts a whole number alone, so "90 %" is refused; an empty cell stores 0.
        bool ok = false;
        const int percent = typed.toInt(&ok);
        if (empty)
            item.tempo = 0;
        else if (ok && percent >= Plan::MinimumTempo && percent <= Plan::MaximumTempo)
            item.tempo = percent;
        else
            refusal = QStringLiteral("« %1 » n'est pas un tempo de 75 à 125 pour cent : la "
                                     "valeur d'avant est gardée.")
                          .arg(text);
    } else if (column == Follow || column == PreWait) {
        // Waits are rounded to a tenth of a second: 1249 ms becomes 1200 and 1250 becomes 1300. An
        // emptied follow gives -1, since 0 is a wait that can be typed there, while an emptied
        // wait before gives 0.
        const std::optional<qint64> ms = Plan::parseSeconds(typed.toUtf8());
        if (empty)
            (column == Follow ? item.followMs : item.preWaitMs) = column == Follow ? -1 : 0;
        else if (ms && *ms >= 0 && *ms <= Plan::MaximumWaitMs)
            (column == Follow ? item.followMs : item.preWaitMs) = int((*ms + 50) / 100 * 100);
        else
            refusal = QStringLiteral("« %1 » n'est pas une attente de 0 à 60 secondes : la "
                                     "valeur d'avant est gardée.")
                          .arg(text);
    } else if (column == Repeat) {
        // Its numbers: from, to and times ("2 à 3, 2 fois"); without times, until the next GO.
        QList<int> numbers;
        // Only the digits count, so "2-3 x2" reads like "2 à 3, 2 fois". At most five digits to a
        // number keep it within an int.
        static const QRegularExpression digits(QStringLiteral("\\d{1,5}"));
        for (auto m = digits.globalMatch(typed); m.hasNext();)
            numbers << m.next().captured().toInt();
        if (empty) {
            item.repeatFrom = item.repeatTo = item.repeatTimes = 0;
        } else if ((numbers.size() == 2 || numbers.size() == 3) && numbers[0] >= 1
                   && numbers[1] >= numbers[0] && numbers.value(2, 0) <= Plan::MaximumRepeatTimes) {
            // "2 à 3, 2 fois" gives from 2, to 3, times 2; "2 à 3" leaves times at 0. "3 à 2" does
            // not come here, as its end is before its start.
            item.repeatFrom = numbers[0];
            item.repeatTo = numbers[1];
            item.repeatTimes = numbers.value(2, 0);
        } else {
            refusal = QStringLiteral("« %1 » n'est pas une répétition (par exemple « 2 à 3, 2 "
                                     "fois ») : la valeur d'avant est gardée.")
                          .arg(text);
        }
    } else {
        // parseSeconds() serves as a reader of decimal numbers, in thousandths: "-3,27" gives
        // -3270, rounded to the tenth as -3.3 dB.
        const std::optional<qint64> db = Plan::parseSeconds(typed.toUtf8());
        if (empty)
            item.gainDb = 0;
        else if (db && *db >= Plan::MinimumGainDb * 1000 && *db <= Plan::MaximumGainDb * 1000)
            item.gainDb = qRound64(*db / 100.0) / 10.0;
        else
            refusal = QStringLiteral("« %1 » n'est pas un gain de -20 à +10 dB : la valeur "
                                     "d'avant est gardée.")
                          .arg(text);
    }
    // The run may still refuse a setting that reads well; its reason is shown in the same way. An
    // empty one clears the status line.
    if (refusal.isEmpty())
        refusal = m_run.setSettings(row, item);
    say(refusal);
}

// Says whether the open plan may be replaced. It may when nothing is modified, when the user gives
// the changes up, or when they were really saved.
bool PlanEditor::mayDiscard()
{
    if (!m_run.isOpen() || !m_run.modified())
        return true;
    switch (askSaveChanges()) {
    case QMessageBox::Save:
        // A save that was cancelled or failed gives false, so the plan and its changes stay open.
        return savePlan();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void PlanEditor::newPlan()
{
    if (!mayDiscard())
        return;
    m_run.openNew();
    say(QStringLiteral("Nouveau programme : ajoutez-y des variantes par « Ajouter la musique "
                       "choisie » ou « Ajouter au programme » dans le menu de la liste des "
                       "variantes."));
}

void PlanEditor::openPlan()
{
    if (!mayDiscard())
        return;
    const QString path = askPath(false);
    if (!path.isEmpty())
        openPlan(path);
}

void PlanEditor::openPlan(const QString &path)
{
    // The run takes the path in the file system's own encoding, and gives back why it failed, or
    // nothing.
    const QString failed = m_run.open(QFile::encodeName(path));
    if (!failed.isEmpty())
        Toolkit::showError(failed);
}

// Gives true when the plan is saved or none is open, false when the user backed out or the writing
// failed; mayDiscard() relies on this.
bool PlanEditor::savePlan()
{
    if (!m_run.isOpen())
        return true;
    // A plan that has no file yet is asked for one.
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
    // "cours" becomes "cours.m3u8", while "cours.M3U" is kept as typed.
    if (!path.endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive)
        && !path.endsWith(QLatin1String(".m3u"), Qt::CaseInsensitive))
        path += QStringLiteral(".m3u8");
    return saveTo(QFile::encodeName(path));
}

bool PlanEditor::saveTo(const QByteArray &path)
{
    // True only for the plan's own file changed by something else since. Any other path goes to
    // the run without leave to overwrite.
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

bool PlanEditor::addChosen()
{
    // The run says why nothing was added, in a sentence of its own.
    const QString refused = m_run.addChosen();
    if (refused.isEmpty()) {
        // The music added is the last row, which becomes the current one.
        setCurrent(model->rowCount() - 1, Label);
        say(QString());
    } else {
        say(refused);
    }
    return refused.isEmpty();
}

void PlanEditor::moveUp()
{
    const int row = currentRow();
    // Checked again although the button is disabled in the same cases: Ctrl+Up comes here without
    // the button.
    if (row <= 0 || !m_run.canRearrange())
        return;
    // Read before the move, as the current cell may not outlast it. The moved item then stays
    // current in the same column, so the key can be pressed again.
    const int column = table->currentIndex().column();
    m_run.moveItem(row, row - 1);
    setCurrent(row - 1, column);
}

void PlanEditor::moveDown()
{
    const int row = currentRow();
    // With 3 rows, row 2 is the last and stays: 2 + 1 is not below 3.
    if (row < 0 || row + 1 >= model->rowCount() || !m_run.canRearrange())
        return;
    const int column = table->currentIndex().column();
    m_run.moveItem(row, row + 1);
    setCurrent(row + 1, column);
}

void PlanEditor::removeRow()
{
    const int row = currentRow();
    if (row >= 0 && m_run.canRearrange()) {
        m_run.removeItem(row);
        // The row that followed takes the removed one's place and becomes current. After the last
        // of 5 rows, row 4, it is row 3.
        if (model->rowCount() > 0)
            setCurrent(std::min(row, model->rowCount() - 1), Label);
    }
}

// Works from the current row, and does nothing without one, as Enter in an empty table does.
void PlanEditor::listen()
{
    const int row = currentRow();
    if (row >= 0)
        m_run.listen(row);
}

void PlanEditor::putOnStandby()
{
    const int row = currentRow();
    if (row >= 0)
        m_run.setStandby(row);
}

bool PlanEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The table reached by Tab tells its current cell (with its column's name), not only that
    // it is a table: Qt tells a cell only when the current cell moves. Told once the table's
    // own focus was told, which comes after this event.
    if (watched == table && event->type() == QEvent::FocusIn) {
        // A table without a current cell would have nothing to tell, so the first row is chosen.
        if (!table->currentIndex().isValid() && model->rowCount() > 0)
            setCurrent(0, Label);
        QMetaObject::invokeMethod(this, &PlanEditor::tellCurrentCell, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Sends the screen reader a focus event for the current cell, as a child of the table, while the
// keyboard focus itself stays on the table.
void PlanEditor::tellCurrentCell()
{
    const QModelIndex current = table->currentIndex();
    // The call was queued: the focus may have gone elsewhere, or the rows away, since.
    if (!table->hasFocus() || !current.isValid())
        return;
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(table);
    QAccessibleTableInterface *cells = face ? face->tableInterface() : nullptr;
    if (QAccessibleInterface *cell =
            cells ? cells->cellAt(current.row(), current.column()) : nullptr) {
        QAccessibleEvent focus(table, QAccessible::Focus);
        // The child's number is asked of the table's interface, not worked out from row and
        // column, because headers can count among the children too.
        focus.setChild(face->indexOfChild(cell));
        QAccessible::updateAccessibility(&focus);
    }
}

bool PlanEditor::event(QEvent *event)
{
    // Escape closes the editor as it does a dialog; a cell being typed in takes it first. The
    // main window's Escape (which stops a play) also holds in its tool windows: the editor
    // takes the key before the shortcuts are looked at, or neither would act.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // An accepted override makes Qt send the key as an ordinary press instead of a
            // shortcut; keyPressEvent() then closes the editor.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PlanEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Closing hides the window, and hideEvent() keeps its place.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PlanEditor::showEvent(QShowEvent *event)
{
    // Placed at the first showing only: shown again, the window is where the user left it.
    if (!m_placed) {
        m_placed = true;
        const QByteArray kept = settings().value(PlaceKey).toByteArray();
        // restoreGeometry() gives false for data it cannot read, and the default place is taken as
        // when nothing was kept.
        if (kept.isEmpty() || !restoreGeometry(kept))
            placeBesideLists();
    }
    QWidget::showEvent(event);
    table->resizeColumnsToContents();
}

void PlanEditor::hideEvent(QHideEvent *event)
{
    keepPlace();
    QWidget::hideEvent(event);
}

void PlanEditor::keepPlace() const
{
    // Before the first placing, the geometry is only the constructor's size; keeping it would
    // replace the place saved by an earlier run.
    if (m_placed)
        settings().setValue(PlaceKey, saveGeometry());
}

// Gives the editor its first size and place. The reckoning is done with frames included, since
// move() places the frame while resize() sets only the inside.
void PlanEditor::placeBesideLists()
{
    // In the main window's lower right corner, over the variants' list whose rows are short,
    // below the title and the bar: the folders and the pieces stay in view. Frames included.
    const QRect outer = m_window.frameGeometry();
    const QRect screen = m_window.screen() ? m_window.screen()->availableGeometry() : outer;
    // There is no window handle before the native window is made; the margins then count as zero.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize edges(frame.left() + frame.right(), frame.top() + frame.bottom());
    // Half the main window, but at least 640 by 360 and at most the screen: a main window of 1400
    // by 700 gives 700 by 360, less the frame.
    resize(QSize(std::min(std::max(outer.width() / 2, 640), screen.width()),
                 std::min(std::max(outer.height() / 2, 360), screen.height()))
           - edges);
    // As large as it came out (its buttons may need more).
    const QSize size = this->size() + edges;
    // QRect's right() is the last pixel inside, hence the + 1: a main window at 100 and 1400 wide
    // ends at 1499, and an editor 700 wide goes to 800.
    QPoint at(outer.right() + 1 - size.width(), outer.bottom() + 1 - size.height());
    // The inner max keeps the bounds in order when the editor is wider than the screen; its left
    // edge then meets the screen's. The line for the height does the same with the top.
    at.setX(std::clamp(at.x(), screen.left(),
                       std::max(screen.left(), screen.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), screen.top(),
                       std::max(screen.top(), screen.bottom() + 1 - size.height())));
    move(at);
}
