// SPDX-License-Identifier: GPL-3.0-or-later
// The plan's editor as a teacher works it: unsaved edits asked about before the window closes,
// a new plan or another one opened; a tool window above the main one, where it was last put,
// closed by Escape, with its own Add button; its rows as the variant list names variants, its
// cells and columns read without signs, the table reached by Tab telling its cell, its fields
// read whole; the tick of a play refreshing the playing row alone.
#include "playfixture.h"

#include <app/lessonplan/planeditor.h>
#include <app/lessonplan/planmenus.h>
#include <app/lessonplan/planrun.h>
#include <app/lessonplan/plantablemodel.h>
#include <loudness/savedfile.h>
#include <plan/planfile.h>
#include <toolkit/listbox.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>

namespace {

constexpr int Length = 60000;
const QByteArrayList Library = {"Valses/Valse lente.wav", "Valses/Valse lente_90.wav",
                                "Valses/Valse lente_ 120.wav", "Marches/Marche.wav"};

const QByteArray Monday = "#EXTM3U\n"
                          "#PLAYLIST:Cours du lundi\n"
                          "#EXTINF:60,Pliés\n"
                          "../Valses/Valse lente_90.wav\n"
                          "#EXTINF:60,Tendus\n"
                          "#EXTVLCOPT:start-time=12.5\n"
                          "../Valses/Valse lente_ 120.wav\n"
                          "#EXTINF:60,Marche\n"
                          "../Marches/Marche.wav\n";
const QByteArray Tuesday = "#EXTM3U\n"
                           "#PLAYLIST:Cours du mardi\n"
                           "#EXTINF:60,Révérence\n"
                           "../Valses/Valse lente.wav\n";

// Answers the next message box as the user would, with the button of that text, and keeps
// what it said and offered.
class BoxAnswer : public QObject
{
public:
    explicit BoxAnswer(QString answer)
        : m_answer(std::move(answer))
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            QStringList offered;
            QAbstractButton *chosen = nullptr;
            for (QAbstractButton *b : box->buttons()) {
                offered << b->text();
                if (b->text() == m_answer)
                    chosen = b;
            }
            buttons = offered;
            if (chosen)
                chosen->click();
            else
                box->reject();
        });
        m_timer.start();
    }
    QStringList texts;
    QStringList buttons;

private:
    QString m_answer;
    QTimer m_timer;
};

struct Editing
{
    explicit Editing(PlayFixture &f)
        : f(f)
    {
        f.tree.add("Cours/lundi.m3u8", Monday);
        f.tree.add("Cours/mardi.m3u8", Tuesday);
        [&] { QCOMPARE(run().open("Cours/lundi.m3u8"), QString()); }();
        editor = showPlanEditor(*f.form, run());
        editor->askPath = [](bool) { return QStringLiteral("Cours/mardi.m3u8"); };
        [&] { QVERIFY(QTest::qWaitForWindowExposed(editor)); }();
        editor->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(editor)); }();
    }
    PlanRun &run() { return *f.parts.plan; }
    QString cell(int row, int column)
    {
        return editor->model->index(row, column).data().toString();
    }
    // The exercise of row 0 typed anew in its cell: F2, the text, Enter.
    void typeLabel(const QString &text)
    {
        editor->table->setFocus();
        editor->table->setCurrentIndex(editor->model->index(0, PlanEditor::Label));
        QTest::keyClick(editor->table, Qt::Key_F2);
        QWidget *typing = QApplication::focusWidget();
        [&] { QVERIFY(qobject_cast<QLineEdit *>(typing)); }();
        QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typing, text);
        QTest::keyClick(typing, Qt::Key_Return);
        // The view takes what was typed once back in its event loop.
        QCoreApplication::processEvents();
    }

    PlayFixture &f;
    PlanEditor *editor = nullptr;
};

// The program's settings file (XDG_CONFIG_HOME is the test's own).
QSettings settingsFile()
{
    return QSettings(QSettings::UserScope, QStringLiteral("Velmaro"), QStringLiteral("velmaro"));
}

QAccessibleInterface *accessibleOf(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class tst_PlanEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { settingsFile().clear(); }
    void settingsTyped_data();
    void settingsTyped();
    void levelsSwitched_data();
    void levelsSwitched();
    void levelsTarget_data();
    void levelsTarget();
    void unsavedEdits_data();
    void unsavedEdits();
    void newPlanTakesItsOwnName();
    void toolWindowKeepsItsPlace();
    void escapeCloses();
    void addButton_data();
    void addButton();
    void rowsAsTheVariantListNamesThem_data();
    void rowsAsTheVariantListNamesThem();
    void readWithoutSigns();
    void tabTellsTheCurrentCell();
    void fieldsReadWhole_data();
    void fieldsReadWhole();
    void tickRefreshesThePlayingRowOnly();
};

void tst_PlanEditor::unsavedEdits_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("done"); // the window closed, the new plan, the other plan open
    QTest::addColumn<QByteArray>("onDisk");
    const QByteArray saved = QByteArray(Monday).replace(",Pliés\n", ",Grands battements\n");
    for (const QString action : {"fenêtre fermée", "Nouveau", "Ouvrir…"}) {
        const QByteArray a = action.toUtf8();
        QTest::newRow(a + ", rien à enregistrer") << action << false << "" << true << Monday;
        QTest::newRow(a + ", Enregistrer") << action << true << "Enregistrer" << true << saved;
        QTest::newRow(a + ", Ne pas enregistrer")
            << action << true << "Ne pas enregistrer" << true << Monday;
        QTest::newRow(a + ", Annuler") << action << true << "Annuler" << false << Monday;
    }
}

// Unsaved edits are asked about, by the plan's name, with the three answers of every editor;
// Annuler keeps everything, the main window open included; nothing unsaved asks nothing.
void tst_PlanEditor::unsavedEdits()
{
    QFETCH(QString, action);
    QFETCH(bool, edited);
    QFETCH(QString, answer);
    QFETCH(bool, done);
    QFETCH(QByteArray, onDisk);
    PlayFixture f(Library, Length);
    Editing e(f);
    if (edited) {
        e.typeLabel(QStringLiteral("Grands battements"));
        QCOMPARE(e.run().document().items[0].label, QStringLiteral("Grands battements"));
        QVERIFY(e.run().modified());
    }
    BoxAnswer box(answer);
    if (action == QStringLiteral("fenêtre fermée")) {
        // What the window manager's close (Alt+F4) sends.
        QCOMPARE(f.form->close(), done);
        QCOMPARE(f.form->isVisible(), !done);
    } else if (action == QStringLiteral("Nouveau")) {
        QTest::mouseClick(e.editor->newButton, Qt::LeftButton);
        QCOMPARE(e.run().document().items.size(), done ? 0 : 3);
    } else {
        QTest::mouseClick(e.editor->openButton, Qt::LeftButton);
        QCOMPARE(e.run().name(),
                 done ? QStringLiteral("Cours du mardi") : QStringLiteral("Cours du lundi"));
    }
    if (edited) {
        QCOMPARE(box.texts,
                 QStringList{QStringLiteral(
                     "Enregistrer les modifications du programme « Cours du lundi » ?")});
        box.buttons.sort();
        QCOMPARE(box.buttons, (QStringList{"Annuler", "Enregistrer", "Ne pas enregistrer"}));
    } else {
        QCOMPARE(box.texts, QStringList());
    }
    QCOMPARE(f.tree.contents("Cours/lundi.m3u8"), onDisk);
    if (!done) {
        QCOMPARE(e.run().document().items[0].label, QStringLiteral("Grands battements"));
        QVERIFY(e.run().modified());
        QVERIFY(e.editor->isVisible());
    }
}

// "Nouveau" by its key while the name field has the focus: the field shows the new plan's
// name (none), not the old one typed in it.
void tst_PlanEditor::newPlanTakesItsOwnName()
{
    PlayFixture f(Library, Length);
    Editing e(f);
    e.editor->nameField->setFocus();
    e.editor->nameField->selectAll();
    QTest::keyClicks(e.editor->nameField, QStringLiteral("Cours du jeudi"));
    QCOMPARE(e.run().document().name, QStringLiteral("Cours du jeudi"));
    BoxAnswer box(QStringLiteral("Ne pas enregistrer"));
    // Its mnemonic: the button clicks once its press is shown.
    QTest::keyClick(e.editor->nameField, Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(box.texts.size(), 1);
    QCOMPARE(e.run().document().items.size(), 0);
    QCOMPARE(e.editor->nameField->text(), QString());
    QCOMPARE(f.tree.contents("Cours/lundi.m3u8"), Monday);
}

// A tool window of the main one (above it while open), placed beside the lists the first time,
// then where the teacher put it, also in the next run (the program's settings file).
void tst_PlanEditor::toolWindowKeepsItsPlace()
{
    PlayFixture f(Library, Length);
    f.form->resize(f.form->screen()->availableGeometry().size() * 9 / 10);
    f.form->move(f.form->screen()->availableGeometry().topLeft());
    {
        Editing e(f);
        QCOMPARE(e.editor->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QCOMPARE(e.editor->windowHandle()->transientParent(), f.form->windowHandle());
        // In the window's lower right corner, over the short rows of the variants' list rather
        // than the folders and the pieces (the window fits the screen).
        QCOMPARE(e.editor->frameGeometry().right(), f.form->frameGeometry().right());
        QCOMPARE(e.editor->frameGeometry().bottom(), f.form->frameGeometry().bottom());
        QVERIFY(e.editor->frameGeometry().left() > f.form->frameGeometry().left());
        e.editor->move(37, 41);
        QTest::keyClick(e.editor->table, Qt::Key_Escape);
        QVERIFY(!e.editor->isVisible());
        delete e.editor;
    }
    QVERIFY(settingsFile().contains(QStringLiteral("planEditor/geometry")));
    PlanEditor *again = showPlanEditor(*f.form, *f.parts.plan);
    QVERIFY(QTest::qWaitForWindowExposed(again));
    QCOMPARE(again->pos(), QPoint(37, 41));
}

// Escape closes the editor; while a cell is typed in, it gives up the typing first.
void tst_PlanEditor::escapeCloses()
{
    PlayFixture f(Library, Length);
    Editing e(f);
    e.editor->table->setFocus();
    QTest::keyClick(e.editor->table, Qt::Key_F2);
    QWidget *typing = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit *>(typing));
    QTest::keyClicks(typing, QStringLiteral("x"));
    QTest::keyClick(typing, Qt::Key_Escape);
    QVERIFY(e.editor->isVisible());
    QCOMPARE(e.cell(0, PlanEditor::Label), QStringLiteral("Pliés"));
    QTest::keyClick(e.editor->table, Qt::Key_Escape);
    QVERIFY(!e.editor->isVisible());
    QVERIFY(f.form->isVisible());
    QVERIFY(e.run().isOpen());
}

void tst_PlanEditor::addButton_data()
{
    QTest::addColumn<QByteArray>("music"); // chosen in the window; empty for none
    QTest::addColumn<int>("variantRow");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("variant"); // the new row's variant as shown
    QTest::addColumn<QString>("said");
    QTest::newRow("90 chosen") << QByteArray("Valse lente") << 2 << 4 << "90"
                               << "";
    QTest::newRow("nothing chosen")
        << QByteArray() << -1 << 3 << ""
        << "Rien n'a été ajouté : aucune variante n'est choisie. Choisissez une musique et sa "
           "variante, puis ajoutez-la.";
}

// "Ajouter la musique choisie", the editor's own button: the variant chosen in the window at
// the end of the plan, the new row current; nothing chosen says so.
void tst_PlanEditor::addButton()
{
    QFETCH(QByteArray, music);
    QFETCH(int, variantRow);
    QFETCH(int, rows);
    QFETCH(QString, variant);
    QFETCH(QString, said);
    PlayFixture f(Library, Length);
    Editing e(f);
    f.choose("Valses/", music);
    if (!music.isEmpty())
        f.form->chooseVariantRow(variantRow);
    QCOMPARE(e.editor->addButton->text(), QStringLiteral("Ajouter la musique c&hoisie"));
    QTest::mouseClick(e.editor->addButton, Qt::LeftButton);
    QCOMPARE(e.editor->model->rowCount(), rows);
    QCOMPARE(e.editor->status->text(), said);
    if (rows == 4) {
        QCOMPARE(e.editor->currentRow(), 3);
        QCOMPARE(e.cell(3, PlanEditor::Piece), QStringLiteral("Valse lente (Valses)"));
        QCOMPARE(e.cell(3, PlanEditor::Variant), variant);
    }
}

void tst_PlanEditor::settingsTyped_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // what the cell shows afterwards
    QTest::addColumn<QString>("said");
    QTest::addColumn<QByteArray>("saved"); // the item's line in the file, none when refused
    QTest::newRow("a tempo") << int(PlanEditor::Tempo) << "95"
                             << "95"
                             << "" << QByteArray("#EXTVLCOPT:rate=0.95\n");
    QTest::newRow("a tempo out of range")
        << int(PlanEditor::Tempo) << "130"
        << ""
        << "« 130 » n'est pas un tempo de 75 à 125 pour cent : la valeur d'avant est gardée."
        << QByteArray();
    QTest::newRow("a follow, to the tenth") << int(PlanEditor::Follow) << "2,04"
                                            << "2"
                                            << "" << QByteArray("#VELMARO:follow=2\n");
    QTest::newRow("a follow of none at all") << int(PlanEditor::Follow) << "0"
                                             << "0"
                                             << "" << QByteArray("#VELMARO:follow=0\n");
    QTest::newRow("a wait too long")
        << int(PlanEditor::PreWait) << "61"
        << ""
        << "« 61 » n'est pas une attente de 0 à 60 secondes : la valeur d'avant est gardée."
        << QByteArray();
    QTest::newRow("a pre-wait") << int(PlanEditor::PreWait) << "1.5"
                                << "1,5"
                                << "" << QByteArray("#VELMARO:prewait=1.5\n");
    QTest::newRow("a gain") << int(PlanEditor::Gain) << "-3,5"
                            << "-3,5"
                            << "" << QByteArray("#VELMARO:gain=-3.5\n");
    QTest::newRow("a gain beyond +10 dB")
        << int(PlanEditor::Gain) << "12"
        << ""
        << "« 12 » n'est pas un gain de -20 à +10 dB : la valeur d'avant est gardée."
        << QByteArray();
    QTest::newRow("a repeat on a music without beats")
        << int(PlanEditor::Repeat) << "2 à 3, 2 fois"
        << ""
        << "La répétition n'est pas possible : la musique n'a pas de grille de temps (aucun "
           "huit-temps connu)."
        << QByteArray();
    QTest::newRow("a repeat that is none")
        << int(PlanEditor::Repeat) << "3 à 2"
        << ""
        << "« 3 à 2 » n'est pas une répétition (par exemple « 2 à 3, 2 fois ») : la valeur "
           "d'avant est gardée."
        << QByteArray();
}

// A setting typed in its cell: kept and saved as its line, or refused with the reason and the
// value before kept.
void tst_PlanEditor::settingsTyped()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QByteArray, saved);
    PlayFixture f(Library, Length);
    Editing e(f);
    QVERIFY(e.editor->model->setData(e.editor->model->index(0, column), typed));
    QTEST(e.cell(0, column), "shown");
    QTEST(e.editor->status->text(), "said");
    QCOMPARE(e.run().modified(), !saved.isEmpty());
    if (saved.isEmpty())
        return;
    QCOMPARE(e.run().save(), QString());
    QVERIFY2(Plan::readFile("Cours/lundi.m3u8")
                 .bytes.contains("#EXTINF:60,Pliés\n" + saved + "../Valses/Valse lente_90.wav"),
             saved.constData());
}

namespace {

// The plan's file as it is on disk.
QByteArray onDisk(const QByteArray &path)
{
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The first item's music measured at -25 LUFS, its true peak at -20 dBTP: matched to -16 LUFS
// it plays 9 dB louder.
void measureFirstItem()
{
    const QByteArray wav = "Valses/Valse lente_90.wav";
    QVERIFY(Loudness::save(wav, Loudness::Measurement{-25, -20}, QFileInfo(wav).size()).ok());
}

} // namespace

void tst_PlanEditor::levelsSwitched_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a click on the box") << "click";
    QTest::newRow("Space on the box") << "space";
    QTest::newRow("its mnemonic, Alt+G") << "mnemonic";
}

// "Niveaux égalisés" switched on as a teacher does it: the plan modified, its next play
// matched at once, the line in the file once saved, the box on again when the plan is
// reopened; switched off, the line gone.
void tst_PlanEditor::levelsSwitched()
{
    QFETCH(QString, how);
    PlayFixture f(Library, Length);
    measureFirstItem();
    Editing e(f);
    QCheckBox *box = e.editor->levelsBox;
    QVERIFY(!box->isChecked());
    QVERIFY(!e.editor->targetField->isEnabled());
    QCOMPARE(e.editor->targetField->value(), -16.0);
    QCOMPARE(e.run().playOptions(0).gainDb, 0.0);
    // Named as a screen reader says them, without signs.
    QCOMPARE(accessibleOf(box)->text(QAccessible::Name), QStringLiteral("Niveaux égalisés"));
    QCOMPARE(accessibleOf(e.editor->targetField)->text(QAccessible::Name),
             QStringLiteral("Cible des niveaux :"));
    const auto press = [&] {
        if (how == QLatin1String("click")) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        } else if (how == QLatin1String("space")) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        } else {
            QTest::keyClick(e.editor, Qt::Key_G, Qt::AltModifier);
        }
    };
    press();
    QTRY_VERIFY(e.run().document().levelsMatched);
    QVERIFY(box->isChecked());
    QVERIFY(e.run().modified());
    QCOMPARE(e.editor->windowTitle(),
             QStringLiteral("Programme du cours : Cours du lundi, modifié"));
    QVERIFY(e.editor->targetField->isEnabled());
    QCOMPARE(e.run().playOptions(0).gainDb, 9.0);

    QTest::mouseClick(e.editor->saveButton, Qt::LeftButton);
    QVERIFY(!e.run().modified());
    QVERIFY2(onDisk("Cours/lundi.m3u8")
                 .startsWith("#EXTM3U\n#PLAYLIST:Cours du lundi\n#VELMARO:levels=matched\n"
                             "#EXTINF:60,Pliés\n"),
             onDisk("Cours/lundi.m3u8").constData());

    e.editor->openPlan(QStringLiteral("Cours/mardi.m3u8"));
    QVERIFY(!box->isChecked());
    e.editor->openPlan(QStringLiteral("Cours/lundi.m3u8"));
    QVERIFY(box->isChecked());
    QVERIFY(!e.run().modified());
    QCOMPARE(e.editor->targetField->value(), -16.0);

    press();
    QTRY_VERIFY(!e.run().document().levelsMatched);
    QVERIFY(!e.editor->targetField->isEnabled());
    QCOMPARE(e.run().playOptions(0).gainDb, 0.0);
    QVERIFY(e.editor->savePlan());
    QVERIFY(!onDisk("Cours/lundi.m3u8").contains("#VELMARO:levels"));
}

void tst_PlanEditor::levelsTarget_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("target"); // what the field shows, once taken
    QTest::addColumn<QByteArray>("saved"); // the plan's line
    QTest::addColumn<double>("gain"); // of the first item's next play
    QTest::newRow("-14 LUFS") << "-14" << -14.0 << QByteArray("#VELMARO:levels=matched,-14\n")
                              << 11.0;
    QTest::newRow("a tenth, with a comma")
        << "-20,5" << -20.5 << QByteArray("#VELMARO:levels=matched,-20.5\n") << 4.5;
    QTest::newRow("back to the default")
        << "-16" << -16.0 << QByteArray("#VELMARO:levels=matched\n") << 9.0;
    QTest::newRow("louder than allowed: the nearest allowed")
        << "-2" << -6.0 << QByteArray("#VELMARO:levels=matched,-6\n") << 19.0;
}

// The target typed in its field (reached from the box by Tab), taken on Enter, kept in the
// file and read back from it.
void tst_PlanEditor::levelsTarget()
{
    QFETCH(QString, typed);
    QFETCH(double, target);
    QFETCH(QByteArray, saved);
    PlayFixture f(Library, Length);
    measureFirstItem();
    f.tree.add("Cours/cible.m3u8",
               "#EXTM3U\n#VELMARO:levels=matched,-18\n#EXTINF:60,Pliés\n"
               "../Valses/Valse lente_90.wav\n");
    Editing e(f);
    e.editor->openPlan(QStringLiteral("Cours/cible.m3u8"));
    QVERIFY(e.editor->levelsBox->isChecked());
    QCOMPARE(e.editor->targetField->value(), -18.0);
    e.editor->levelsBox->setFocus();
    QTest::keyClick(e.editor->levelsBox, Qt::Key_Tab);
    QVERIFY(e.editor->targetField->hasFocus());
    QWidget *typing = QApplication::focusWidget();
    QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(typing, typed);
    QCOMPARE(e.run().document().targetLufs, -18.0); // not at each key
    QTest::keyClick(typing, Qt::Key_Return);
    QCOMPARE(e.editor->targetField->value(), target);
    QCOMPARE(e.run().document().targetLufs, target);
    QVERIFY(e.run().modified());
    QTEST(e.run().playOptions(0).gainDb, "gain");
    QVERIFY(e.editor->savePlan());
    QVERIFY2(onDisk("Cours/cible.m3u8").startsWith("#EXTM3U\n" + saved), saved.constData());
    e.editor->openPlan(QStringLiteral("Cours/lundi.m3u8"));
    e.editor->openPlan(QStringLiteral("Cours/cible.m3u8"));
    QCOMPARE(e.editor->targetField->value(), target);
}

void tst_PlanEditor::rowsAsTheVariantListNamesThem_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("spokenPiece");
    QTest::newRow("a variant") << 0 << "Valse lente (Valses)"
                               << "90"
                               << "Musique Valse lente, dans Valses";
    QTest::newRow("the marked default") << 1 << "Valse lente (Valses)"
                                        << "120 par défaut"
                                        << "Musique Valse lente, dans Valses";
    QTest::newRow("the plain file") << 2 << "Marche (Marches)"
                                    << "Sans variante"
                                    << "Musique Marche, dans Marches";
}

// The piece first, then its folder; the variant as the variant list names it, the plain file
// included; the cell read without its signs.
void tst_PlanEditor::rowsAsTheVariantListNamesThem()
{
    QFETCH(int, row);
    QFETCH(QString, piece);
    QFETCH(QString, variant);
    QFETCH(QString, spokenPiece);
    PlayFixture f(Library, Length);
    Editing e(f);
    QCOMPARE(e.cell(row, PlanEditor::Piece), piece);
    QCOMPARE(e.cell(row, PlanEditor::Variant), variant);
    QAccessibleTableInterface *cells = accessibleOf(e.editor->table)->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->cellAt(row, PlanEditor::Piece)->text(QAccessible::Name), spokenPiece);
    // Sized to what they show: the piece is not cut.
    const QHeaderView &header = *e.editor->table->horizontalHeader();
    QVERIFY(header.sectionSize(PlanEditor::Piece)
            >= e.editor->table->fontMetrics().horizontalAdvance(piece));
}

// The column names said with their unit in words while the header shows the sign; the title
// without a dash; each cell with its column's name.
void tst_PlanEditor::readWithoutSigns()
{
    PlayFixture f(Library, Length);
    Editing e(f);
    QAbstractItemModel &rows = *e.editor->model;
    QStringList shown, said;
    QAccessibleTableInterface *cells = accessibleOf(e.editor->table)->tableInterface();
    for (int c = 0; c < rows.columnCount(); ++c) {
        shown << rows.headerData(c, Qt::Horizontal).toString();
        const QList<QAccessibleInterface *> headers =
            cells->cellAt(1, c)->tableCellInterface()->columnHeaderCells();
        said << (headers.isEmpty() ? QString() : headers[0]->text(QAccessible::Name));
        // Qt makes them for the asker, who hands them to its cache to be let go.
        for (QAccessibleInterface *header : headers)
            QAccessible::deleteAccessibleInterface(
                QAccessible::registerAccessibleInterface(header));
    }
    QCOMPARE(
        shown,
        (QStringList{"Exercice", "Musique", "Variante", "Début (s)", "Fin (s)", "Fondu (s)",
                     "Tempo (%)", "Enchaîner (s)", "Attente (s)", "Répéter", "Gain (dB)", "État"}));
    QCOMPARE(said,
             (QStringList{"Exercice", "Musique", "Variante", "Début en secondes", "Fin en secondes",
                          "Fondu en secondes", "Tempo en pour cent", "Enchaîner après en secondes",
                          "Attente avant le son en secondes", "Répéter les huit-temps",
                          "Gain en décibels", "État"}));
    QCOMPARE(cells->cellAt(1, PlanEditor::Start)->text(QAccessible::Name),
             QStringLiteral("Début en secondes 12,5"));
    QCOMPARE(cells->cellAt(1, PlanEditor::Stop)->text(QAccessible::Name),
             QStringLiteral("Fin en secondes vide"));
    QCOMPARE(accessibleOf(e.editor)->text(QAccessible::Name),
             QStringLiteral("Programme du cours : Cours du lundi"));
    e.typeLabel(QStringLiteral("Grands battements"));
    QCOMPARE(accessibleOf(e.editor)->text(QAccessible::Name),
             QStringLiteral("Programme du cours : Cours du lundi, modifié"));
}

// Tab from the name field to the table: it lands on a current cell, which a screen reader
// is given as the table's focus, named with its column (the event that tells it needs the
// accessibility bus: the end-to-end test hears it).
void tst_PlanEditor::tabTellsTheCurrentCell()
{
    PlayFixture f(Library, Length);
    Editing e(f);
    e.editor->table->setCurrentIndex(QModelIndex());
    e.editor->nameField->setFocus();
    for (int i = 0; i < 10 && !e.editor->table->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(e.editor->table->hasFocus());
    QCOMPARE(e.editor->table->currentIndex(), e.editor->model->index(0, PlanEditor::Label));
    QAccessibleInterface *focus = accessibleOf(e.editor->table)->focusChild();
    QVERIFY(focus);
    QCOMPARE(focus->text(QAccessible::Name), QStringLiteral("Exercice Pliés"));
}

void tst_PlanEditor::fieldsReadWhole_data()
{
    QTest::addColumn<int>("offset"); // where the screen reader asks
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("piece");
    QTest::newRow("the line at its last character")
        << 13 << int(QAccessible::LineBoundary) << "Cours du jeudi";
    QTest::newRow("the line at the caret at the end")
        << -2 << int(QAccessible::LineBoundary) << "Cours du jeudi";
    QTest::newRow("the last word") << 13 << int(QAccessible::WordBoundary) << "jeudi";
    // Where Qt's own line edit never answers.
    QTest::newRow("the word at the very end") << 14 << int(QAccessible::WordBoundary) << "jeudi";
}

// The plan's name field read as the window's fields are: whole, to its last letter.
void tst_PlanEditor::fieldsReadWhole()
{
    QFETCH(int, offset);
    QFETCH(int, kind);
    QFETCH(QString, piece);
    PlayFixture f(Library, Length);
    Editing e(f);
    e.editor->nameField->setFocus();
    e.editor->nameField->selectAll();
    QTest::keyClicks(e.editor->nameField, QStringLiteral("Cours du jeudi"));
    QAccessibleTextInterface *text = accessibleOf(e.editor->nameField)->textInterface();
    QVERIFY(text);
    int start = -1, end = -1;
    QCOMPARE(text->textAtOffset(offset, QAccessible::TextBoundaryType(kind), &start, &end), piece);
    QCOMPARE(accessibleOf(e.editor->nameField)->text(QAccessible::Name),
             QStringLiteral("Nom du programme :"));
}

// While an item plays, the ticks refresh the playing row's cells only, and only those that
// show something else: its time left, in whole seconds, once a second.
void tst_PlanEditor::tickRefreshesThePlayingRowOnly()
{
    PlayFixture f(Library, Length);
    Editing e(f);
    e.editor->table->setCurrentIndex(e.editor->model->index(1, PlanEditor::Label));
    e.editor->listen();
    QVERIFY(Unit1::Joue);
    QCOMPARE(e.run().runner().playing(), 1);
    QCOMPARE(e.cell(1, PlanEditor::State), QStringLiteral("en cours, reste 48 s"));
    QSignalSpy changed(e.editor->model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(e.editor->model, &QAbstractItemModel::modelReset);
    for (int i = 0; i < 10; ++i)
        f.tick(); // from 47.5 s left to 46.5 s
    QCOMPARE(reset.size(), 0);
    QCOMPARE(changed.size(), 1);
    const QModelIndex from = changed[0][0].toModelIndex(), to = changed[0][1].toModelIndex();
    QCOMPARE(from, e.editor->model->index(1, PlanEditor::State));
    QCOMPARE(to, from);
    QCOMPARE(e.cell(1, PlanEditor::State), QStringLiteral("en cours, reste 47 s"));
}

QTEST_MAIN(tst_PlanEditor)
#include "tst_planeditor.moc"
