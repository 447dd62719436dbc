// SPDX-License-Identifier: GPL-3.0-or-later
#include "playfixture.h"

#include <app/captions/captioncontroller.h>
#include <app/captions/captioneditor.h>
#include <app/captions/tapnotice.h>
#include <app/window/listmenu.h>
#include <cues/timereadout.h>

#include <toolkit/listbox.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace Unit1;

namespace {

const QByteArray Cue = "Valses/Valse lente.txt";

// A row of the editor as it reads: the time, the text, the note beside them.
using Row = QStringList;
using Rows = QList<Row>;

Rows rowsOf(const CaptionEditor *editor)
{
    Rows rows;
    for (int r = 0; r < editor->table->rowCount(); ++r) {
        Row row;
        for (int c = 0; c < editor->table->columnCount(); ++c)
            row << editor->table->item(r, c)->text();
        rows << row;
    }
    return rows;
}

// Plays Valse lente from the start and presses Temps at each of the positions, then stops.
void playAndTap(PlayFixture &f, const QList<int> &taps, bool toTheEnd = false)
{
    f.form->FormClick(nullptr);
    QCOMPARE(Joue, 1);
    for (const int at : taps) {
        while (f.form->MediaPlayer->Position() < at)
            f.tick();
        QCOMPARE(f.form->MediaPlayer->Position(), at);
        QTest::mouseClick(f.form->ButtonTemps, Qt::LeftButton);
    }
    if (toTheEnd) {
        while (Joue)
            f.tick();
    } else {
        f.form->FormClick(nullptr);
    }
    QCOMPARE(Joue, 0);
}

bool noticeShown(const PlayFixture &f)
{
    return f.parts.captions->notice && f.parts.captions->notice->isVisible();
}

CaptionEditor *openedEditor(PlayFixture &f)
{
    TapNotice *notice = f.parts.captions->notice;
    if (!noticeShown(f))
        return nullptr;
    QTest::mouseClick(notice->openButton, Qt::LeftButton);
    return f.parts.captions->editors.value(Cue);
}

// Valse lente chosen, and its captions opened in the editor.
CaptionEditor *editChosen(PlayFixture &f)
{
    f.choose("Valses/", "Valse lente");
    f.parts.captions->editChosenVariant();
    return f.parts.captions->editors.value(Cue);
}

void typeCaption(CaptionEditor *editor, int row, const QString &text)
{
    editor->table->item(row, CaptionEditor::CaptionColumn)->setText(text);
}

} // namespace

class tst_CaptionEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QCOMPARE(regionalDecimalPoint(), QChar(u',')); }

    void taps_data();
    void taps();
    void noticeBlocksNothing();
    void tapsReachAnOpenEditor();
    void savedCaptionsPlay();
    void playFromARow();
    void refusalNamesTheRow();
    void fromTheVariantMenu();
    void warningsBeforeWriting();
    void closingWithChanges();
};

void tst_CaptionEditor::taps_data()
{
    QTest::addColumn<QByteArray>("file"); // a null text: no cue file
    QTest::addColumn<QList<int>>("taps");
    QTest::addColumn<bool>("toTheEnd");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<Rows>("rows");

    QTest::newRow("no cue file yet") << QByteArray() << QList<int>{2300, 5000, 12400} << false
                                     << "3 temps notés pendant l'écoute."
                                     << Rows{{"2,3", "", "(temps noté)"},
                                             {"5,0", "", "(temps noté)"},
                                             {"12,4", "", "(temps noté)"}};
    QTest::newRow("merged with the cue file, in time")
        << QByteArray("0 Bonjour\n80 Un, deux, trois\n250 *\n16777215\n") << QList<int>{4000, 9000}
        << false << "2 temps notés pendant l'écoute."
        << Rows{{"0,0", "Bonjour", ""},
                {"4,0", "", "(temps noté)"},
                {"8,0", "Un, deux, trois", ""},
                {"9,0", "", "(temps noté)"},
                {"25,0", "*", "(titre de la musique)"},
                {"1677721,5", "", "(fin de la liste)"}};
    QTest::newRow("a byte-order mark before the first line")
        << QByteArray("\xEF\xBB\xBF"
                      "12 Bonjour\n")
        << QList<int>{1000} << false << "1 temps noté pendant l'écoute."
        << Rows{{"0,0", QChar(0xFEFF) + QStringLiteral("12 Bonjour"),
                 "(marque d'ordre des octets : lue au temps 0)"},
                {"1,0", "", "(temps noté)"}};
    QTest::newRow("one tap, then the end of the music")
        << QByteArray() << QList<int>{29000} << true << "1 temps noté pendant l'écoute."
        << Rows{{"29,0", "", "(temps noté)"}};
}

// Temps shows the position as before; the position is also kept, in memory only, and offered
// once the play stops; the editor shows it at its tenth among the file's captions.
void tst_CaptionEditor::taps()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, taps);
    QFETCH(bool, toTheEnd);
    QFETCH(QString, notice);
    QFETCH(Rows, rows);
    QList<QPair<QByteArray, QByteArray>> texts;
    if (!file.isNull())
        texts << qMakePair(Cue, file);
    PlayFixture f({"Valses/Valse lente.wav"}, 30000, texts);
    f.choose("Valses/", "Valse lente");
    // The music's beat file, found in the background once it is chosen, is not the editor's.
    const auto filesButBeats = [&f] { return f.tree.filesButBeats(); };
    const QByteArrayList before = filesButBeats();

    playAndTap(f, taps, toTheEnd);
    QCOMPARE(f.form->ButtonTemps->text(), timeReadout(taps.last(), u','));
    QCOMPARE(filesButBeats(), before);
    QVERIFY(noticeShown(f));
    QCOMPARE(f.parts.captions->notice->text->text(), notice);
    CaptionEditor *editor = openedEditor(f);
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QVERIFY(!noticeShown(f));
    QCOMPARE(rowsOf(editor), rows);
    QCOMPARE(filesButBeats(), before);
}

// The notice is no box: the next click on the background plays, and the notice goes.
void tst_CaptionEditor::noticeBlocksNothing()
{
    PlayFixture f({"Valses/Valse lente.wav"}, 30000);
    f.choose("Valses/", "Valse lente");
    playAndTap(f, {1000});
    QVERIFY(noticeShown(f));
    QVERIFY(!QApplication::activeModalWidget());
    // Beside the notice, on the line that said "Vous écoutez" during the play.
    const QRect notice = f.parts.captions->notice->geometry();
    const QPoint background(notice.right() + 20, notice.center().y());
    QCOMPARE(f.form->childAt(background), nullptr);
    QTest::mouseClick(f.form.get(), Qt::LeftButton, Qt::NoModifier, background);
    QCOMPARE(Joue, 1);
    QVERIFY(!noticeShown(f));
    // A play without a press of Temps offers nothing at its stop.
    f.form->FormClick(nullptr);
    QVERIFY(!noticeShown(f));
    // Gone, the notice leaves the window as it was.
    QTRY_VERIFY(!f.parts.captions->notice);
}

// With the editor already open, each press shows there at once, and the stop offers nothing more.
void tst_CaptionEditor::tapsReachAnOpenEditor()
{
    PlayFixture f({"Valses/Valse lente.wav"}, 30000, {{Cue, "50 Bonjour\n"}});
    CaptionEditor *editor = editChosen(f);
    QVERIFY(editor);
    f.form->FormClick(nullptr);
    while (f.form->MediaPlayer->Position() < 2500)
        f.tick();
    QTest::mouseClick(f.form->ButtonTemps, Qt::LeftButton);
    QCOMPARE(rowsOf(editor), (Rows{{"2,5", "", "(temps noté)"}, {"5,0", "Bonjour", ""}}));
    f.form->FormClick(nullptr);
    QVERIFY(!noticeShown(f));
}

// Captions typed on the noted times and saved are the captions of the next play.
void tst_CaptionEditor::savedCaptionsPlay()
{
    PlayFixture f({"Valses/Valse lente.wav"}, 30000, {{Cue, "0 Bonjour\n"}});
    f.choose("Valses/", "Valse lente");
    playAndTap(f, {2000, 4500});
    CaptionEditor *editor = openedEditor(f);
    QVERIFY(editor);
    typeCaption(editor, 1, QStringLiteral("Tournez"));
    typeCaption(editor, 2, QStringLiteral("Et on recommence"));
    QTest::mouseClick(editor->saveButton, Qt::LeftButton);
    QCOMPARE(editor->message->text(), "Enregistré dans « Valses/Valse lente.txt ».");
    QCOMPARE(f.tree.contents(Cue), "0 Bonjour\n20 Tournez\n45 Et on recommence\n");
    QCOMPARE(f.tree.contents(Cue + '~'), "0 Bonjour\n");
    QCOMPARE(
        rowsOf(editor),
        (Rows{{"0,0", "Bonjour", ""}, {"2,0", "Tournez", ""}, {"4,5", "Et on recommence", ""}}));
    // Saved, the noted times are the file's: opened again, the editor adds none.
    editor->close();
    QTRY_VERIFY(!f.parts.captions->editors.value(Cue));
    QCOMPARE(rowsOf(editChosen(f)).size(), 3);

    f.form->FormClick(nullptr);
    const QList<QPair<int, QString>> titles{
        {100, "Bonjour"}, {2000, "Bonjour"}, {2100, "Tournez"}, {4600, "Et on recommence"}};
    for (const auto &[at, title] : titles) {
        while (f.form->MediaPlayer->Position() < at)
            f.tick();
        QCOMPARE(f.form->Label_Nom_de_la_musique->text(), title);
    }
}

// "Écouter d'ici" plays the chosen variant from the row's time, as a press on the bar would.
void tst_CaptionEditor::playFromARow()
{
    PlayFixture f({"Valses/Valse lente.wav"}, 30000, {{Cue, "0 Bonjour\n123 Tournez\n"}});
    CaptionEditor *editor = editChosen(f);
    QVERIFY(editor);
    editor->table->setCurrentCell(1, CaptionEditor::CaptionColumn);
    QTest::mouseClick(editor->playButton, Qt::LeftButton);
    QCOMPARE(Joue, 1);
    // Pixel 410 of the 1000-pixel bar: 12,3 s of 30 s.
    QCOMPARE(Debut, 410);
    QCOMPARE(f.form->MediaPlayer->Position(), 12300);
    QCOMPARE(f.form->Label_Nom_de_la_musique->text(), "Bonjour");
    f.tick();
    QCOMPARE(f.form->Label_Nom_de_la_musique->text(), "Tournez");
    QCOMPARE(editor->message->text(), QString());

    // Another variant chosen meanwhile: the editor's cannot be played from there.
    f.form->FormClick(nullptr);
    Vitesse = "rapide";
    QTest::mouseClick(editor->playButton, Qt::LeftButton);
    QCOMPARE(Joue, 0);
    QCOMPARE(editor->message->text(),
             "Pour écouter cette musique, choisissez-la d'abord dans "
             "la liste des variantes.");
}

void tst_CaptionEditor::refusalNamesTheRow()
{
    PlayFixture f({"Valses/Valse lente.wav"}, 30000, {{Cue, "0 Bonjour\n80 Un\n"}});
    CaptionEditor *editor = editChosen(f);
    QVERIFY(editor);
    typeCaption(editor, 1, QStringLiteral("Un\ndeux"));
    QCOMPARE(editor->message->text(),
             "Ligne 2 : le texte doit tenir sur une ligne, sans retour à la ligne.");
    QVERIFY(!editor->save());
    QCOMPARE(f.tree.contents(Cue), "0 Bonjour\n80 Un\n");
    editor->table->item(0, CaptionEditor::TimeColumn)->setText(QStringLiteral("douze"));
    QCOMPARE(editor->message->text(),
             "Ligne 1 : « douze » n'est pas un temps en secondes, comme 12,3.");
    QCOMPARE(editor->table->item(0, CaptionEditor::TimeColumn)->text(), "0,0");
}

// A right press on a variant chooses it as any press does; its menu opens that variant's captions.
void tst_CaptionEditor::fromTheVariantMenu()
{
    PlayFixture f({"Valses/Valse lente.wav", "Valses/Valse lente_rapide.wav"}, 30000,
                  {{"Valses/Valse lente_rapide.txt", "10 Vite\n"}});
    f.choose("Valses/", "Valse lente");
    Toolkit::TListBox *variants = f.form->ListBoxVitesse;
    const QList<QListWidgetItem *> rapide = variants->findItems("rapide", Qt::MatchExactly);
    QCOMPARE(rapide.size(), 1);
    const QPoint at = variants->visualItemRect(rapide.first()).center();
    QTest::mousePress(variants->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(variants->viewport(), Qt::RightButton, {}, at);
    QCOMPARE(Vitesse, QByteArray("rapide"));
    QTRY_VERIFY(f.form->VariantsMenu->isVisible());
    QAction *entry = nullptr;
    for (QAction *a : f.form->VariantsMenu->actions())
        if (a->text() == QStringLiteral("Textes de la musique…"))
            entry = a;
    QVERIFY(entry);
    entry->trigger();
    f.form->VariantsMenu->close();
    CaptionEditor *editor = f.parts.captions->editors.value("Valses/Valse lente_rapide.txt");
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), "Textes de la musique — Valse lente rapide");
    QCOMPARE(rowsOf(editor), (Rows{{"1,0", "Vite", ""}}));
}

// What a save would lose is said at the first press; the second writes.
void tst_CaptionEditor::warningsBeforeWriting()
{
    PlayFixture f({"Valses/Valse lente.wav"}, 30000, {{Cue, "0 \xC9t\xE9\n"}});
    CaptionEditor *editor = editChosen(f);
    QVERIFY(editor);
    QCOMPARE(rowsOf(editor), (Rows{{"0,0", "Été", ""}}));
    QTest::mouseClick(editor->addButton, Qt::LeftButton);
    typeCaption(editor, 1, QStringLiteral("→ à droite"));
    QTest::mouseClick(editor->saveButton, Qt::LeftButton);
    QCOMPARE(editor->message->text(),
             "La ligne 2 a un caractère que le codage Windows-1252 du fichier n'a pas : tout le "
             "fichier sera écrit en UTF-8.\nAppuyez de nouveau sur « Enregistrer quand même » "
             "pour écrire le fichier.");
    QCOMPARE(editor->saveButton->text(), "Enregistrer quand même");
    QCOMPARE(f.tree.contents(Cue), "0 \xC9t\xE9\n");
    QTest::mouseClick(editor->saveButton, Qt::LeftButton);
    QCOMPARE(f.tree.contents(Cue), "0 Été\n0 → à droite\n");
    QCOMPARE(editor->saveButton->text(), "Enregistrer");
}

// Typed captions are not dropped by a close that comes before saving them, only by a second.
void tst_CaptionEditor::closingWithChanges()
{
    PlayFixture f({"Valses/Valse lente.wav"}, 30000, {{Cue, "0 Bonjour\n"}});
    CaptionEditor *editor = editChosen(f);
    QVERIFY(editor);
    typeCaption(editor, 0, QStringLiteral("Bonsoir"));
    QVERIFY(!editor->close());
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->message->text(),
             "Les changements ne sont pas enregistrés : fermez de nouveau pour les abandonner.");
    QVERIFY(editor->close());
    QCOMPARE(f.tree.contents(Cue), "0 Bonjour\n");
}

QTEST_MAIN(tst_CaptionEditor)
#include "tst_captioneditor.moc"
