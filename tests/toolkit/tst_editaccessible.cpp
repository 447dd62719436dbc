// SPDX-License-Identifier: GPL-3.0-or-later
// A read-only field as a screen reader reads it: its line is its whole text wherever it is
// asked (Qt 6.4's own answer lacked the last character at that character), and asking for a
// piece at the very end of the text answers (Qt 6.4's never returned).
#include "toolkit/edit.h"
#include "toolkit/editaccessible.h"

#include <QAccessible>
#include <QTest>

using A = QAccessible;

// pieces() tries the splitting on bare strings, with no widget. field() then asks the same kind of
// questions through the accessible interface, which adds the cursor, the selection and the
// neighbouring pieces.
class tst_EditAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<A::TextBoundaryType>("kind");
        // The range is half open: end is the index after the last character, so the whole of
        // "Valse" is 0 to 5.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        const QString valse = QStringLiteral("Valse");
        // Offsets here: "Valse" is 0 to 4, the blank is 5, "lente" is 6 to 10, and 11 is the end
        // of the text.
        const QString two = QStringLiteral("Valse lente");
        QTest::newRow("line at the start") << valse << 0 << A::LineBoundary << 0 << 5;
        QTest::newRow("line at the last character") << valse << 4 << A::LineBoundary << 0 << 5;
        QTest::newRow("line at the end") << valse << 5 << A::LineBoundary << 0 << 5;
        QTest::newRow("no boundary") << two << 7 << A::NoBoundary << 0 << 11;
        QTest::newRow("word at its start") << two << 6 << A::WordBoundary << 6 << 11;
        QTest::newRow("word inside") << two << 2 << A::WordBoundary << 0 << 5;
        QTest::newRow("the blank between") << two << 5 << A::WordBoundary << 5 << 6;
        // At the end, a word or line request falls back on the last piece, while a character
        // request gives an empty range, 5 to 5 in "Valse".
        QTest::newRow("word at the end") << two << 11 << A::WordBoundary << 6 << 11;
        QTest::newRow("character") << valse << 2 << A::CharBoundary << 2 << 3;
        QTest::newRow("character at the end") << valse << 5 << A::CharBoundary << 5 << 5;
        // U+0301 is an accent that joins the "e" before it, so one visible character takes two
        // code units and must not be cut in half.
        QTest::newRow("accent as a second code")
            << QStringLiteral("e\u0301t\u00e9") << 0 << A::CharBoundary << 0 << 2;
        // Offset 5 is the "e" of "Deux". The sentence starts at 4, because the blank at 3 belongs
        // to the first one.
        QTest::newRow("sentence") << QStringLiteral("Un. Deux.") << 5 << A::SentenceBoundary << 4
                                  << 9;
        QTest::newRow("empty text") << QString() << 0 << A::LineBoundary << 0 << 0;
        // Out of range gives an empty piece at the nearer end of the text, even for a line, which
        // at offset 5 exactly would still be the whole text.
        QTest::newRow("before the text") << valse << -3 << A::WordBoundary << 0 << 0;
        QTest::newRow("beyond the text") << valse << 9 << A::LineBoundary << 5 << 5;
    }
    void pieces()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(A::TextBoundaryType, kind);
        QFETCH(int, start);
        QFETCH(int, end);
        // The values start at -1 so that a call that left them untouched could not pass the rows
        // expecting 0.
        int s = -1, e = -1;
        Toolkit::pieceAt(text, offset, kind, &s, &e);
        QCOMPARE(s, start);
        QCOMPARE(e, end);
    }

    // What the screen reader asks of the field itself.
    void field()
    {
        Toolkit::TEdit edit;
        edit.setAccessibleName(QStringLiteral("Musique choisie"));
        edit.setText("Valse lente");
        edit.show();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&edit);
        QVERIFY(iface);
        QCOMPARE(iface->role(), A::EditableText);
        QVERIFY(iface->state().readOnly);
        QVERIFY(!iface->state().editable);
        QCOMPARE(iface->text(A::Name), QStringLiteral("Musique choisie"));
        QCOMPARE(iface->text(A::Value), QStringLiteral("Valse lente"));
        QAccessibleTextInterface *t = iface->textInterface();
        QVERIFY(t);
        QCOMPARE(t->characterCount(), 11);
        // A plain QLineEdit leaves its cursor at the end after setText(); this field has it at the
        // start.
        QCOMPARE(t->cursorPosition(), 0);
        int s = 0, e = 0;
        QCOMPARE(t->textAtOffset(10, A::LineBoundary, &s, &e), QStringLiteral("Valse lente"));
        QCOMPARE(t->textAtOffset(11, A::WordBoundary, &s, &e), QStringLiteral("lente"));
        // In Qt's accessible text calls, -2 means the cursor's position, here 0, hence the first
        // word. pieceAt() itself gives such an offset no special meaning.
        QCOMPARE(t->textAtOffset(-2, A::WordBoundary, &s, &e), QStringLiteral("Valse"));
        // The piece after the one holding offset 0 (0 to 5) is the blank, 5 to 6, since blanks
        // count as pieces. Past the first or last piece the answer is empty.
        QCOMPARE(t->textAfterOffset(0, A::WordBoundary, &s, &e), QStringLiteral(" "));
        QCOMPARE(t->textBeforeOffset(7, A::WordBoundary, &s, &e), QStringLiteral(" "));
        QCOMPARE(t->textBeforeOffset(2, A::WordBoundary, &s, &e), QString());
        QCOMPARE(t->textAfterOffset(8, A::WordBoundary, &s, &e), QString());
        QCOMPARE(t->text(6, -1), QStringLiteral("lente"));
        QCOMPARE(t->selectionCount(), 0);
        // A read-only field can still be selected from: the first 0 is the selection's index, then
        // come its start and its end, 5 not included.
        t->setSelection(0, 0, 5);
        QCOMPARE(edit.selectedText(), QStringLiteral("Valse"));
        QCOMPARE(t->selectionCount(), 1);
        t->selection(0, &s, &e);
        QCOMPARE(QPair(s, e), QPair(0, 5));
    }
};

QTEST_MAIN(tst_EditAccessible)
#include "tst_editaccessible.moc"
