// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/error.h"
#include "toolkit/listbox.h"
#include "toolkit/stringlist.h"
#include "toolkit/text.h"

#include "listrows.h"

#include <QSignalSpy>
#include <QTest>

using Toolkit::TListBox;

namespace {

// Checks how the list box reports what the user does, as against what the program does, and how it
// orders and stores its rows. init() shows a window with the rows a to d and a second widget that
// holds the focus. The table-driven tests put the list in a starting state, connect to its
// signals, perform one action and compare the signals and the selection. Handlers read ItemIndex()
// while the signal is being sent, which shows that the selection has already moved by then. Two
// tests of order and bytes use a list of their own that is never shown.
enum class Action {
    SetItemIndex,
    ClearSelection,
    Clear,
    Add,
    FocusIn,
    LeftClick,
    RightClick,
    MiddleClick,
    ClickSelected,
    CtrlClickSelected,
    ClickBelowItems,
    DoubleClick,
    KeyDown,
    KeyDownAtEnd,
    KeyDownAfterFocusIn,
    KeyEnd,
    DragDown,
};

// A press on a row, as the user makes it.
QPoint rowCentre(TListBox &list, int row)
{
    // The point is in the viewport's coordinates, so mouse events aimed at it have to go to
    // viewport() and not to the list itself.
    return list.visualItemRect(list.item(row)).center();
}

} // namespace

class tst_ListBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void userAndProgramChanges_data();
    void userAndProgramChanges();
    void mouseDownComesAfterThePress_data();
    void mouseDownComesAfterThePress();
    void sortedInsertion_data();
    void sortedInsertion();
    void itemsAreBytes();
    void addAll_data();
    void addAll();
    void keyboardPresses_data();
    void keyboardPresses();
    void keyboardPlaceKeptAndGiven();

private:
    TListBox *m_list = nullptr;
    QWidget *m_other = nullptr;
    QWidget *m_window = nullptr;
};

void tst_ListBox::init()
{
    m_window = new QWidget;
    m_window->resize(300, 400);
    m_list = new TListBox(m_window);
    m_list->setGeometry(0, 0, 200, 300);
    m_other = new QWidget(m_window);
    // Without a focus policy this widget could neither hold the focus in place of the list nor be
    // a stop for Tab.
    m_other->setFocusPolicy(Qt::StrongFocus);
    m_other->setGeometry(200, 0, 100, 100);
    for (const char *text : {"a", "b", "c", "d"})
        m_list->Add(text);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The focus starts outside the list, so a test that sends it keys has to move the focus there
    // first.
    m_other->setFocus();
}

void tst_ListBox::cleanup()
{
    // The list and the other widget are children of the window and go with it; init() sets their
    // pointers anew before the next test.
    delete m_window;
    m_window = nullptr;
}

void tst_ListBox::userAndProgramChanges_data()
{
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<Action>("action");
    // How many times Click is to be emitted. In the index columns -1 stands for no selection.
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("selectedAfter");

    // Changes made by the program give no Click, even where the selection moves, here from none to
    // row 2.
    QTest::newRow("selected index set") << -1 << Action::SetItemIndex << 0 << 2;
    QTest::newRow("selection cleared") << 1 << Action::ClearSelection << 0 << -1;
    QTest::newRow("items emptied") << 1 << Action::Clear << 0 << -1;
    QTest::newRow("item added") << -1 << Action::Add << 0 << -1;
    QTest::newRow("focus gained") << -1 << Action::FocusIn << 0 << -1;
    QTest::newRow("left click on a row") << -1 << Action::LeftClick << 1 << 2;
    QTest::newRow("left click on another row") << 0 << Action::LeftClick << 1 << 2;
    QTest::newRow("right click on a row") << 0 << Action::RightClick << 1 << 2;
    QTest::newRow("middle click on a row") << 0 << Action::MiddleClick << 1 << 2;
    // Click follows a change of selection, not the press itself, so a press on the row already
    // selected gives none.
    QTest::newRow("click on the selected row") << 2 << Action::ClickSelected << 0 << 2;
    // In a plain single-selection Qt view, Ctrl+click on the selected row would deselect it; here
    // row 2 has to stay selected.
    QTest::newRow("ctrl+click keeps the selected row") << 2 << Action::CtrlClickSelected << 0 << 2;
    QTest::newRow("click below the rows") << 1 << Action::ClickBelowItems << 0 << 1;
    // Two presses but one Click: the first takes the selection from none to row 2, the second
    // finds it there.
    QTest::newRow("double click") << -1 << Action::DoubleClick << 1 << 2;
    QTest::newRow("arrow down") << 1 << Action::KeyDown << 1 << 2;
    QTest::newRow("arrow down on the last row") << 3 << Action::KeyDownAtEnd << 0 << 3;
    QTest::newRow("arrow down from no selection takes the first row")
        << -1 << Action::KeyDownAfterFocusIn << 1 << 0;
    QTest::newRow("End key") << 0 << Action::KeyEnd << 1 << 3;
    // The press on row 0, already selected, counts for nothing; entering row 1 and then row 2
    // gives one Click each, so 2.
    QTest::newRow("drag over the rows") << 0 << Action::DragDown << 2 << 2;
}

void tst_ListBox::userAndProgramChanges()
{
    QFETCH(int, selectedBefore);
    QFETCH(Action, action);
    QFETCH(int, clicks);
    QFETCH(int, selectedAfter);

    // Rows that start with a selection also get the focus, which the arrow and End keys need. Rows
    // that start with -1 leave the focus on the other widget, so KeyDownAfterFocusIn moves it
    // itself.
    if (selectedBefore >= 0) {
        m_list->setFocus();
        m_list->setItemIndex(selectedBefore);
    }
    QCOMPARE(m_list->ItemIndex(), selectedBefore);
    QList<int> selectedAtClick;
    // Connected only after the starting selection is set, so that step cannot add to the count.
    connect(m_list, &TListBox::Click, this, [&] { selectedAtClick << m_list->ItemIndex(); });

    QWidget *viewport = m_list->viewport();
    switch (action) {
    case Action::SetItemIndex:
        m_list->setItemIndex(2);
        break;
    case Action::ClearSelection:
        m_list->setItemIndex(-1);
        break;
    case Action::Clear:
        m_list->Clear();
        break;
    case Action::Add:
        m_list->Add("e");
        break;
    case Action::FocusIn:
        m_list->setFocus();
        break;
    case Action::LeftClick:
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(*m_list, 2));
        break;
    case Action::RightClick:
        QTest::mouseClick(viewport, Qt::RightButton, {}, rowCentre(*m_list, 2));
        break;
    case Action::MiddleClick:
        QTest::mouseClick(viewport, Qt::MiddleButton, {}, rowCentre(*m_list, 2));
        break;
    case Action::ClickSelected:
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(*m_list, 2));
        break;
    case Action::CtrlClickSelected:
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowCentre(*m_list, 2));
        break;
    case Action::ClickBelowItems:
        // Five pixels above the viewport's lower edge, where four rows in a list 300 pixels high
        // do not reach.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() - 5));
        break;
    case Action::DoubleClick:
        // Qt delivers a double click as press, release, then a double-click event in place of the
        // second press, so an ordinary click has to come first.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(*m_list, 2));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowCentre(*m_list, 2));
        break;
    case Action::KeyDown:
    case Action::KeyDownAtEnd:
        QTest::keyClick(m_list, Qt::Key_Down);
        break;
    case Action::KeyDownAfterFocusIn:
        m_list->setFocus();
        QTest::keyClick(m_list, Qt::Key_Down);
        break;
    case Action::KeyEnd:
        QTest::keyClick(m_list, Qt::Key_End);
        break;
    case Action::DragDown:
        // The moves go through row 1 one row at a time; a jump straight to row 2 would not show
        // that each row entered is reported.
        QTest::mousePress(viewport, Qt::LeftButton, {}, rowCentre(*m_list, 0));
        QTest::mouseMove(viewport, rowCentre(*m_list, 1));
        QTest::mouseMove(viewport, rowCentre(*m_list, 2));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(*m_list, 2));
        break;
    }

    QCOMPARE(selectedAtClick.size(), clicks);
    QCOMPARE(m_list->ItemIndex(), selectedAfter);
    // last() needs a non-empty list; the comparison of sizes above has already ended the test if
    // no Click came.
    if (clicks > 0)
        QCOMPARE(selectedAtClick.last(), selectedAfter);
}

void tst_ListBox::mouseDownComesAfterThePress_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("twice");

    QTest::newRow("left") << Qt::LeftButton << false;
    QTest::newRow("right") << Qt::RightButton << false;
    QTest::newRow("middle") << Qt::MiddleButton << false;
    // The double-click event counts as a press of its own, so two MouseDown signals are expected,
    // although the selection changes only once.
    QTest::newRow("double click: one per press") << Qt::LeftButton << true;
}

void tst_ListBox::mouseDownComesAfterThePress()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, twice);

    // What one MouseDown carried, together with the selection as it stood when the signal arrived.
    struct Down
    {
        Qt::MouseButton button;
        int selected;
        QPoint at;
    };
    QList<Down> downs;
    connect(m_list, &TListBox::MouseDown, this,
            [&](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                // ItemIndex() has to be read here and not after the click: the point is that row 1
                // is already selected when MouseDown is sent, for the right and middle buttons
                // too.
                downs << Down{b, m_list->ItemIndex(), QPoint(x, y)};
            });
    const QPoint at = rowCentre(*m_list, 1);
    QTest::mouseClick(m_list->viewport(), button, {}, at);
    if (twice)
        QTest::mouseDClick(m_list->viewport(), button, {}, at);

    QCOMPARE(downs.size(), twice ? 2 : 1);
    for (const Down &d : downs) {
        QCOMPARE(d.button, button);
        QCOMPARE(d.selected, 1);
        // The signal's x and y are expected in the viewport's coordinates, the same ones the click
        // was made with.
        QCOMPARE(d.at, at);
    }
}

void tst_ListBox::sortedInsertion_data()
{
    QTest::addColumn<QByteArrayList>("added");
    QTest::addColumn<QByteArrayList>("expected");

    // The order itself is the collation's (tst_collation).
    QTest::newRow("in order") << QByteArrayList{"a", "B", "c"} << QByteArrayList{"a", "B", "c"};
    // By byte value B (0x42) would come before a (0x61); the order wanted puts it between a and c,
    // and the empty text before them all.
    QTest::newRow("added out of order")
        << QByteArrayList{"c", "B", "", "a"} << QByteArrayList{"", "a", "B", "c"};
}

void tst_ListBox::sortedInsertion()
{
    QFETCH(QByteArrayList, added);
    QFETCH(QByteArrayList, expected);
    TListBox list;
    // Set before the first Add(), so each text is placed as it comes in.
    list.setSorted(true);
    for (const QByteArray &text : added)
        list.Add(text);
    QCOMPARE(rows(list), expected);
    QCOMPARE(list.ItemIndex(), -1);
}

void tst_ListBox::itemsAreBytes()
{
    TListBox list;
    // The byte 0xE9 followed by t is not valid UTF-8. Items() has to give the bytes back
    // unchanged, while the text shown is decoded to letters.
    list.Add("\xE9t\xE9");
    QCOMPARE(list.Items(0), QByteArray("\xE9t\xE9"));
    QCOMPARE(list.item(0)->text(), QStringLiteral("été"));
    QVERIFY_THROWS_EXCEPTION(Toolkit::ListIndexError, list.Items(1));
    // With nothing selected ItemIndex() is -1, and passing that on has to throw just as an index
    // past the end does.
    QVERIFY_THROWS_EXCEPTION(Toolkit::ListIndexError, list.Items(list.ItemIndex()));
}

void tst_ListBox::addAll_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<QByteArrayList>("added");
    QTest::addColumn<QByteArrayList>("expected");
    QTest::addColumn<int>("later"); // where a row "bb" added afterwards goes

    // What a string list holds, in its order: Add() one after the other would give the same.
    QTest::newRow("into an empty list") << true << QByteArrayList{} << QByteArrayList{"c", "a", "B"}
                                        << QByteArrayList{"a", "B", "c"} << 2;
    // The row bb sorts after b at 1 and before c, so it lands at 2.
    QTest::newRow("after the rows there")
        << true << QByteArrayList{"a", "b"} << QByteArrayList{"d", "c"}
        << QByteArrayList{"a", "b", "c", "d"} << 2;
    // B and b compare as equal, and the newcomer goes behind the one already there. The later bb
    // sorts after both, hence 3.
    QTest::newRow("a text equal to the last row goes after it")
        << true << QByteArrayList{"a", "b"} << QByteArrayList{"B", "c"}
        << QByteArrayList{"a", "b", "B", "c"} << 3;
    // The new texts fall before, between and after the rows there: a goes ahead of b, c between b
    // and d, e at the end. Then bb goes in after b, at 2.
    QTest::newRow("among the rows there")
        << true << QByteArrayList{"b", "d"} << QByteArrayList{"e", "c", "a"}
        << QByteArrayList{"a", "b", "c", "d", "e"} << 2;
    // The letter é comes once as UTF-8 (C3 A9) and once as the single byte E9, and both have to
    // sort as the same letter, between ami and z. The literal is split before cole because c is a
    // hexadecimal digit and would be read as part of the escape. The later bb follows ami, at 1.
    QTest::newRow("names that are not UTF-8 among others") << true << QByteArrayList{}
                                                           << QByteArrayList{"\xE9t\xE9", "ami",
                                                                             "\xC3\xA9"
                                                                             "cole",
                                                                             "z\xE8le"}
                                                           << QByteArrayList{"ami",
                                                                             "\xC3\xA9"
                                                                             "cole",
                                                                             "\xE9t\xE9", "z\xE8le"}
                                                           << 1;
    // The rows there keep their order d, b, but the added c, a arrive as a, c, since that is the
    // order in which the string list holds them. The later bb simply goes last, at 4.
    QTest::newRow("unsorted: after the rows there")
        << false << QByteArrayList{"d", "b"} << QByteArrayList{"c", "a"}
        << QByteArrayList{"d", "b", "a", "c"} << 4;
}

void tst_ListBox::addAll()
{
    QFETCH(bool, sorted);
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArrayList, added);
    QFETCH(QByteArrayList, expected);
    QFETCH(int, later);
    m_list->Clear();
    m_list->setSorted(sorted);
    for (const QByteArray &text : before)
        m_list->Add(text);
    Toolkit::TStringList texts;
    texts.AddAll(added);
    // Made after the rows in before are added, so it counts only what AddAll() causes.
    QSignalSpy clicks(m_list, &TListBox::Click);

    m_list->AddAll(texts);
    QCOMPARE(rows(*m_list), expected);
    // Compares the text shown with the stored bytes row by row, so a bulk insertion that moved one
    // without the other would fail here.
    for (int i = 0; i < m_list->Count(); ++i)
        QCOMPARE(m_list->item(i)->text(), Toolkit::decodeText(expected.at(i)));
    QCOMPARE(m_list->ItemIndex(), -1);
    QCOMPARE(clicks.count(), 0);

    // A single Add() after the bulk one still has to find its place among all the rows.
    m_list->Add("bb");
    QCOMPARE(m_list->Items(later), QByteArray("bb"));
}

// Return and Space press the keyboard's row as a click would; the Menu key and Shift+F10 ask for
// the row's menu. None of them is a mouse press.
void tst_ListBox::keyboardPresses_data()
{
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<int>("keyboardRow"); // -1: none
    QTest::addColumn<QKeyCombination>("key");
    // This and the next two columns count the Pressed, MenuKey and Click signals one key gives.
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("menus");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("selectedAfter");

    const auto k = [](Qt::Key key, Qt::KeyboardModifiers m = {}) {
        return QKeyCombination(m, key);
    };
    // Row 2 is already selected, so Return gives Pressed but no Click. Where the keyboard's row is
    // not selected, the key selects it and a Click comes as well.
    QTest::newRow("Return on a highlighted row") << 2 << 2 << k(Qt::Key_Return) << 1 << 0 << 0 << 2;
    QTest::newRow("Return on a row not selected")
        << -1 << 1 << k(Qt::Key_Return) << 1 << 0 << 1 << 1;
    // Qt sends the keypad's Enter with KeypadModifier set, so this modifier must not rule the key
    // out as Ctrl does below.
    QTest::newRow("Enter of the keypad")
        << -1 << 1 << k(Qt::Key_Enter, Qt::KeypadModifier) << 1 << 0 << 1 << 1;
    QTest::newRow("Space on a row not selected") << -1 << 3 << k(Qt::Key_Space) << 1 << 0 << 1 << 3;
    // With no row to take, Return is still reported, and the handler finds ItemIndex() at -1.
    QTest::newRow("Return with no row") << -1 << -1 << k(Qt::Key_Return) << 1 << 0 << 0 << -1;
    // The Menu key first selects the keyboard's row, so a Click comes along with the request for
    // the menu.
    QTest::newRow("Menu key") << -1 << 2 << k(Qt::Key_Menu) << 0 << 1 << 1 << 2;
    QTest::newRow("Shift+F10") << 0 << 0 << k(Qt::Key_F10, Qt::ShiftModifier) << 0 << 1 << 0 << 0;
    QTest::newRow("Menu key with no row") << -1 << -1 << k(Qt::Key_Menu) << 0 << 1 << 0 << -1;
    QTest::newRow("F10 alone is not the menu") << 1 << 1 << k(Qt::Key_F10) << 0 << 0 << 0 << 1;
    QTest::newRow("Ctrl+Return is no press")
        << 1 << 1 << k(Qt::Key_Return, Qt::ControlModifier) << 0 << 0 << 0 << 1;
}

void tst_ListBox::keyboardPresses()
{
    QFETCH(int, selectedBefore);
    QFETCH(int, keyboardRow);
    QFETCH(QKeyCombination, key);
    QFETCH(int, pressed);
    QFETCH(int, menus);
    QFETCH(int, clicks);
    QFETCH(int, selectedAfter);

    m_list->setFocus();
    m_list->setItemIndex(selectedBefore);
    // NoUpdate moves the keyboard's place without touching the selection, which lets the two
    // differ. It has to come after setItemIndex(), which moves the place too.
    m_list->selectionModel()->setCurrentIndex(
        keyboardRow < 0 ? QModelIndex() : m_list->model()->index(keyboardRow, 0),
        QItemSelectionModel::NoUpdate);
    int presses = 0, mouseDowns = 0, clicked = 0;
    QList<QPoint> menuAt;
    QList<int> selectedAtPress;
    connect(m_list, &TListBox::Pressed, this, [&] {
        ++presses;
        selectedAtPress << m_list->ItemIndex();
    });
    connect(m_list, &TListBox::MenuKey, this, [&](const QPoint &at) { menuAt << at; });
    connect(m_list, &TListBox::MouseDown, this, [&] { ++mouseDowns; });
    connect(m_list, &TListBox::Click, this, [&] { ++clicked; });

    QTest::keyClick(m_list, key.key(), key.keyboardModifiers());

    QCOMPARE(presses, pressed);
    QCOMPARE(menuAt.size(), menus);
    QCOMPARE(clicked, clicks);
    QCOMPARE(mouseDowns, 0);
    QCOMPARE(m_list->ItemIndex(), selectedAfter);
    if (pressed)
        QCOMPARE(selectedAtPress.first(), selectedAfter);
    // The menu is asked for at the centre of the keyboard's row, in viewport coordinates, or at
    // (0, 0) when there is no row.
    if (menus)
        QCOMPARE(menuAt.first(), keyboardRow < 0 ? QPoint(0, 0) : rowCentre(*m_list, keyboardRow));
}

// Clearing the selection keeps the keyboard's place, so the next arrow goes on from there; a
// list entered by Tab without a place takes the row it is given, once the focus is told.
void tst_ListBox::keyboardPlaceKeptAndGiven()
{
    m_list->setFocus();
    m_list->setItemIndex(2);
    m_list->setItemIndex(-1);
    QCOMPARE(m_list->ItemIndex(), -1);
    QCOMPARE(m_list->currentRow(), 2);
    // Counted on from the kept row 2, Down selects row 3; had the place been lost, it would have
    // started at row 0.
    QTest::keyClick(m_list, Qt::Key_Down);
    QCOMPARE(m_list->ItemIndex(), 3);

    // With the focus moved out first, emptying and refilling the list leaves it without a place,
    // as the part below needs.
    m_other->setFocus();
    m_list->Clear();
    for (const char *text : {"a", "b", "c", "d"})
        m_list->Add(text);
    m_list->setRowOnFocus([] { return 1; });
    // The other widget was made after the list and is the last stop in the window, so Tab wraps
    // round to the list.
    QTest::keyClick(m_other, Qt::Key_Tab, Qt::NoModifier);
    QVERIFY(m_list->hasFocus());
    QCOMPARE(m_list->currentRow(), -1); // not before the focus itself is told
    // The row is set in a later turn of the event loop, so the check has to wait for it.
    QTRY_COMPARE(m_list->currentRow(), 1);
    QCOMPARE(m_list->ItemIndex(), -1); // a place, not a selection

    // Given focus by the program or the mouse, the list takes no place.
    m_other->setFocus();
    m_list->Clear();
    m_list->Add("a");
    m_list->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    QCOMPARE(m_list->currentRow(), -1);
}

QTEST_MAIN(tst_ListBox)
#include "tst_listbox.moc"
