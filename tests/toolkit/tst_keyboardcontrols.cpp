// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's controls from the keyboard: the arrows step with Up and Down, the about panel
// lets Tab go on, a read-only field reached with Tab selects nothing.
#include "toolkit/edit.h"
#include "toolkit/memo.h"
#include "toolkit/updown.h"

#include <QTest>

using Toolkit::UpDownDirection;

// Sends real key and focus events to controls in a shown window and checks what they emit, hold
// and select. init() builds the window afresh for each test and data row, and cleanup() deletes
// it. A plain focusable widget is made in it first, so a control a test adds comes next in the Tab
// order, and Tab sent to that first widget lands on it. The tests rely on this order of creation.
class tst_KeyboardControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_window = new QWidget;
        m_first = new QWidget(m_window);
        m_first->setFocusPolicy(Qt::StrongFocus);
        m_window->resize(300, 200);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        // Takes m_first and the controls the test made with it, as they are children of the
        // window; the tests therefore delete nothing themselves.
        delete m_window;
        m_window = nullptr;
    }

    void upDownKeys_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QList<UpDownDirection>>("steps");
        QTest::addColumn<int>("after");
        using D = UpDownDirection;
        QTest::newRow("Up") << 5 << QKeyCombination(Qt::Key_Up) << QList<D>{D::Up} << 6;
        QTest::newRow("Down") << 5 << QKeyCombination(Qt::Key_Down) << QList<D>{D::Down} << 4;
        // At an end the key is still reported, but as None, and the position stays. The test sets
        // no range, so 0 and 100 have to be the limits the control starts with.
        QTest::newRow("Up at the top end")
            << 100 << QKeyCombination(Qt::Key_Up) << QList<D>{D::None} << 100;
        QTest::newRow("Down at the bottom end")
            << 0 << QKeyCombination(Qt::Key_Down) << QList<D>{D::None} << 0;
        // An empty list means that ChangingEx is not emitted at all, unlike the single None at the
        // ends.
        QTest::newRow("Shift+Up is not a step")
            << 5 << QKeyCombination(Qt::ShiftModifier, Qt::Key_Up) << QList<D>{} << 5;
        QTest::newRow("Page Up is not a step")
            << 5 << QKeyCombination(Qt::Key_PageUp) << QList<D>{} << 5;
    }
    void upDownKeys()
    {
        QFETCH(int, position);
        QFETCH(QKeyCombination, key);
        QFETCH(QList<UpDownDirection>, steps);
        QFETCH(int, after);
        auto *arrows = new Toolkit::TUpDown(m_window);
        arrows->setGeometry(10, 10, 17, 24);
        arrows->show();
        arrows->setPosition(position);
        QList<UpDownDirection> seen;
        // Connected after setPosition(), so only what the key causes is recorded. The handler
        // leaves its bool reference untouched, so the outcome is the control's own.
        connect(arrows, &Toolkit::TUpDown::ChangingEx, this,
                [&](bool &, int, UpDownDirection d) { seen << d; });
        QTest::keyClick(m_first, Qt::Key_Tab);
        QVERIFY(arrows->hasFocus());
        QTest::keyClick(arrows, key.key(), key.keyboardModifiers());
        QCOMPARE(seen, steps);
        QCOMPARE(arrows->Position(), after);
    }

    void aboutPanelLetsTabGoOn()
    {
        // Made before the widget after, so Tab leads from the memo to that widget and Shift+Tab
        // leads back.
        auto *memo = new Toolkit::TMemo(m_window);
        auto *after = new QWidget(m_window);
        after->setFocusPolicy(Qt::StrongFocus);
        memo->setLines({QStringLiteral(" Velmaro")});
        memo->show();
        after->show();
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        // Had the memo taken the Tab as typing, a tab character would have changed its text.
        QCOMPARE(memo->toPlainText(), QStringLiteral(" Velmaro"));
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(memo->hasFocus());
    }

    void fieldReachedByTabSelectsNothing_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }
    void fieldReachedByTabSelectsNothing()
    {
        QFETCH(bool, backwards);
        auto *field = new Toolkit::TEdit(m_window);
        auto *after = new QWidget(m_window);
        after->setFocusPolicy(Qt::StrongFocus);
        field->show();
        after->show();
        field->setText("Valses/");
        // The field lies between m_first and after in the Tab order, so it can be entered from
        // either side.
        if (backwards) {
            after->setFocus();
            QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            QTest::keyClick(m_first, Qt::Key_Tab);
        }
        QVERIFY(field->hasFocus());
        // A plain QLineEdit selects its whole text when Tab or Shift+Tab brings the focus; here
        // the text must stay unselected with the cursor before its first letter.
        QVERIFY(!field->hasSelectedText());
        QCOMPARE(field->cursorPosition(), 0);
    }

private:
    QWidget *m_window = nullptr;
    QWidget *m_first = nullptr;
};

QTEST_MAIN(tst_KeyboardControls)
#include "tst_keyboardcontrols.moc"
