// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/treeview.h"

#include "childwalk.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItemIterator>

using Toolkit::TTreeNode;
using Toolkit::TTreeView;

namespace {

// Exercises a tree widget: its signals on expanding and selecting, its node order, and its lookup
// of a child by text. For every test and every data row, init() builds the same small tree in a
// visible window and cleanup() deletes it, so changes made by one row never reach the next. The
// values here name the ways expanded() opens a node, by code or by simulated input.
// findChildAsTheWalk() goes further and grows random trees from fixed seeds, checking the lookup
// after each step.
enum class Action {
    ExpandCollapsed,
    ExpandExpanded,
    ExpandCollapsedAgain,
    ExpandChildless,
    UserKeyExpand,
    UserDoubleClick,
};

} // namespace

class tst_TreeView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void nodesInAbsoluteOrder();
    void expanded_data();
    void expanded();
    void change_data();
    void change();
    void focusSelectsNothing();
    void findChild_data();
    void findChild();
    void findChildAsTheWalk_data();
    void findChildAsTheWalk();

private:
    QWidget *m_window = nullptr;
    TTreeView *m_tree = nullptr;
    TTreeNode *m_a = nullptr; // a, with a1 (which holds a11) and a2
    TTreeNode *m_a1 = nullptr;
    TTreeNode *m_b = nullptr; // childless
};

void tst_TreeView::init()
{
    m_window = new QWidget;
    m_window->resize(300, 300);
    m_tree = new TTreeView(m_window);
    m_tree->setGeometry(0, 0, 300, 300);
    m_a = m_tree->AddChild(nullptr, "a");
    m_b = m_tree->AddChild(nullptr, "b");
    m_a1 = m_tree->AddChild(m_a, "a1");
    m_tree->AddChild(m_a1, "a11");
    m_tree->AddChild(m_a, "a2");
    m_window->show();
    // The tests send clicks at item rectangles and rely on keyboard focus, so the window has to be
    // on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void tst_TreeView::cleanup()
{
    // The window owns the tree and the tree its nodes, so one delete frees them all. The tree and
    // node pointers are not reset here; init() assigns them again before the next test.
    delete m_window;
    m_window = nullptr;
}

void tst_TreeView::nodesInAbsoluteOrder()
{
    // Added last, yet placed by position: Item() counts each parent before its children, so a11
    // (2) precedes a2 (3), and this node below b comes at 5.
    TTreeNode *latin1 = m_tree->AddChild(m_b, "\xE9t\xE9");
    QByteArrayList order;
    for (int i = 0; i < m_tree->Count(); ++i)
        order << TTreeView::Text(m_tree->Item(i));
    QCOMPARE(order, (QByteArrayList{"a", "a1", "a11", "a2", "b", "\xE9t\xE9"}));
    QCOMPARE(m_tree->Item(m_tree->Count()), nullptr);
    // Text() gave back the original Latin-1 bytes above, while the item itself displays the
    // decoded text.
    QCOMPARE(latin1->text(0), QStringLiteral("été"));
}

void tst_TreeView::expanded_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("notifications");

    QTest::newRow("Expand on a collapsed node") << Action::ExpandCollapsed << 1;
    // Expand notifies even when the node was open already, but not when there are no children to
    // show.
    QTest::newRow("Expand on an expanded node") << Action::ExpandExpanded << 1;
    QTest::newRow("Expand after a collapse") << Action::ExpandCollapsedAgain << 1;
    QTest::newRow("Expand on a childless node") << Action::ExpandChildless << 0;
    QTest::newRow("the user's key") << Action::UserKeyExpand << 1;
    QTest::newRow("the user's double click") << Action::UserDoubleClick << 1;
}

void tst_TreeView::expanded()
{
    QFETCH(Action, action);
    QFETCH(int, notifications);

    if (action == Action::ExpandExpanded || action == Action::ExpandCollapsedAgain)
        m_tree->Expand(m_a);
    if (action == Action::ExpandCollapsedAgain)
        m_a->setExpanded(false);
    QList<TTreeNode *> nodes;
    // Connected only after the set-up calls above, whose own notification must not count:
    // ExpandExpanded would otherwise see 2 instead of 1.
    connect(m_tree, &TTreeView::Expanded, this, [&](TTreeNode *n) {
        // In a lambda a failed QVERIFY leaves only the lambda. The node is then not recorded, and
        // the count below is short as well.
        QVERIFY(n->isExpanded());
        nodes << n;
    });
    const QPoint at = m_tree->visualItemRect(m_a).center();
    switch (action) {
    case Action::ExpandCollapsed:
    case Action::ExpandExpanded:
    case Action::ExpandCollapsedAgain:
        m_tree->Expand(m_a);
        break;
    case Action::ExpandChildless:
        m_tree->Expand(m_b);
        break;
    case Action::UserKeyExpand:
        m_tree->setFocus();
        // The Right key acts on the current node, so a is selected, and the tree focused, before
        // the key is sent.
        m_tree->setSelected(m_a);
        QTest::keyClick(m_tree, Qt::Key_Right);
        break;
    case Action::UserDoubleClick:
        // A user's double click starts with an ordinary click, so one is sent first; the pair must
        // still give a single notification.
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(m_tree->viewport(), Qt::LeftButton, {}, at);
        break;
    }
    QCOMPARE(nodes.size(), notifications);
    for (TTreeNode *n : nodes)
        QCOMPARE(n, m_a);
}

void tst_TreeView::change_data()
{
    QTest::addColumn<bool>("user");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArrayList>("changes");

    QTest::newRow("another node") << false << QByteArray("a") << QByteArray("b")
                                  << QByteArrayList{"a", "b"};
    // Choosing the selected node again is silent, so two steps leave one entry.
    QTest::newRow("the selected node again")
        << false << QByteArray("a") << QByteArray("a") << QByteArrayList{"a"};
    QTest::newRow("the user's clicks")
        << true << QByteArray("a") << QByteArray("b") << QByteArrayList{"a", "b"};
    QTest::newRow("the user clicks the selected node")
        << true << QByteArray("b") << QByteArray("b") << QByteArrayList{"b"};
}

void tst_TreeView::change()
{
    QFETCH(bool, user);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArrayList, changes);

    QByteArrayList seen;
    connect(m_tree, &TTreeView::Change, this, [&](TTreeNode *n) {
        // Selected() must already give the new node while the signal is being handled, so that
        // handlers can rely on it.
        QCOMPARE(m_tree->Selected(), n);
        seen << TTreeView::Text(n);
    });
    for (const QByteArray &name : {first, second}) {
        TTreeNode *node = name == "a" ? m_a : m_b;
        const qsizetype before = seen.size();
        if (user)
            QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {},
                              m_tree->visualItemRect(node).center());
        else
            m_tree->setSelected(node);
        // An upper bound only, because a repeated choice gives 0; the exact sequence is compared
        // after the loop.
        QVERIFY(seen.size() - before <= 1); // at once, and once
        QCOMPARE(m_tree->Selected(), node);
    }
    QCOMPARE(seen, changes);
}

void tst_TreeView::focusSelectsNothing()
{
    // The spy is in place before the focus arrives, so a Change caused by focus alone would be
    // counted.
    QSignalSpy changes(m_tree, &TTreeView::Change);
    m_tree->setFocus();
    QVERIFY(m_tree->hasFocus());
    QCOMPARE(m_tree->Selected(), nullptr);
    QCOMPARE(changes.count(), 0);
    // The first arrow press then takes the first node.
    QTest::keyClick(m_tree, Qt::Key_Down);
    QCOMPARE(m_tree->Selected(), m_a);
    QCOMPARE(changes.count(), 1);
}

void tst_TreeView::findChild_data()
{
    QTest::addColumn<QByteArray>("below"); // "" for the roots
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("found"); // the found node's text and its parent's, or ""

    QTest::newRow("a child") << QByteArray("a") << QByteArray("a2") << QByteArray("a2 in a");
    QTest::newRow("a root") << QByteArray() << QByteArray("b") << QByteArray("b in ");
    QTest::newRow("not below another parent")
        << QByteArray("b") << QByteArray("a1") << QByteArray();
    QTest::newRow("not a grandchild") << QByteArray("a") << QByteArray("a11") << QByteArray();
    QTest::newRow("letter case counts") << QByteArray("a") << QByteArray("A2") << QByteArray();
}

void tst_TreeView::findChild()
{
    QFETCH(QByteArray, below);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, found);
    TTreeNode *parent = below.isEmpty() ? nullptr : below == "a" ? m_a : m_b;
    TTreeNode *node = m_tree->FindChild(parent, text);
    // A root's parent is nullptr, for which Text() must give an empty text: the root b yields "b
    // in " with nothing after it.
    const QByteArray where =
        node ? TTreeView::Text(node) + " in " + TTreeView::Text(node->parent()) : QByteArray();
    QCOMPARE(where, found);
}

void tst_TreeView::findChildAsTheWalk_data()
{
    QTest::addColumn<quint32>("seed");
    // A fixed seed repeats the same run, so the seed and step named by a failure are enough to
    // replay it.
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u})
        QTest::addRow("seed %u", seed) << seed;
}

// Random trees grown by AddChild, with the same texts at every depth and twice below one
// parent, changed now and then through QTreeWidget's own API: nodes deleted, taken out and put
// back elsewhere, plain items inserted before others, the whole tree cleared. After every step
// FindChild must give the node that a walk of every node in order gives.
void tst_TreeView::findChildAsTheWalk()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // Near misses on purpose: a and A differ only in case, E9 and C3 A9 both show as é but are
    // different bytes, and one text is empty.
    const QByteArrayList texts = {"a", "A", "b", "\xE9", "\xC3\xA9", ""};
    const auto pick = [&](const auto &list) { return list.at(random.bounded(int(list.size()))); };
    QList<TTreeNode *> detached; // taken out of the tree, owned here
    for (int step = 0; step < 150; ++step) {
        // Gathered afresh at every step, since an earlier one may have deleted nodes. The leading
        // nullptr stands for the root level.
        QList<TTreeNode *> nodes{nullptr};
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            nodes << *it;
        TTreeNode *node = pick(nodes);
        const int action = random.bounded(20);
        // Actions 0 to 11 add a node, and so does any action when nullptr was picked, which lets
        // the branches below use node unchecked.
        if (action < 12 || !node) {
            // The nullptr entry counts too, so AddChild stops once the tree holds 59 items; nodes
            // inserted by the other branches can exceed that.
            if (nodes.size() < 60)
                m_tree->AddChild(node, pick(texts));
        } else if (action < 14) {
            // Deleting an item also removes it from its tree and deletes everything below it.
            delete node;
        } else if (action < 16) {
            TTreeNode *parent = node->parent();
            // Taking an item out passes its whole subtree to the caller. The tree will no longer
            // free it, hence the detached list.
            detached << (parent ? parent->takeChild(parent->indexOfChild(node))
                                : m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(node)));
        } else if (action < 17 && !detached.isEmpty()) {
            // Put back in front, before the nodes that may hold the same text.
            TTreeNode *back = detached.takeAt(random.bounded(int(detached.size())));
            // The tree owns the subtree again from here; takeAt() has removed it from the list, so
            // it is not deleted twice.
            node->insertChild(0, back);
        } else if (action < 18 && !detached.isEmpty()) {
            // Grown while out of the tree, which no walk of it sees.
            m_tree->AddChild(pick(detached), pick(texts));
        } else if (action < 19) {
            // Actions 16 and 17 end up here as well while nothing is detached. The item is made
            // without AddChild and goes in front of its siblings.
            node->insertChild(0, new QTreeWidgetItem(QStringList{QStringLiteral("plain")}));
        } else if (random.bounded(4) == 0) {
            // Needs action 19 and then a one-in-four draw, so at most about 1 step in 80 clears
            // the tree. Detached nodes survive it.
            m_tree->clear();
        }
        const QByteArray wrong = findChildDisagreement(*m_tree, texts);
        QVERIFY2(wrong.isEmpty(), qPrintable("step " + QByteArray::number(step) + ": " + wrong));
        for (TTreeNode *out : std::as_const(detached))
            for (const QByteArray &text : texts)
                QCOMPARE(m_tree->FindChild(out, text), nullptr);
    }
    // Whatever was never put back still belongs to this test.
    qDeleteAll(detached);
}

QTEST_MAIN(tst_TreeView)
#include "tst_treeview.moc"
