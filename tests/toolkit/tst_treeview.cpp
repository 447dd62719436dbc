#include "toolkit/treeview.h"

#include <QSignalSpy>
#include <QTest>

using Toolkit::TTreeNode;
using Toolkit::TTreeView;

namespace {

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
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void tst_TreeView::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void tst_TreeView::nodesInAbsoluteOrder()
{
    TTreeNode *latin1 = m_tree->AddChild(m_b, "\xE9t\xE9");
    QByteArrayList order;
    for (int i = 0; i < m_tree->Count(); ++i)
        order << TTreeView::Text(m_tree->Item(i));
    QCOMPARE(order, (QByteArrayList{"a", "a1", "a11", "a2", "b", "\xE9t\xE9"}));
    QCOMPARE(m_tree->Item(m_tree->Count()), nullptr);
    QCOMPARE(latin1->text(0), QStringLiteral("été"));
}

void tst_TreeView::expanded_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("notifications");

    QTest::newRow("Expand on a collapsed node") << Action::ExpandCollapsed << 1;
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
    connect(m_tree, &TTreeView::Expanded, this, [&](TTreeNode *n) {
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
        m_tree->setSelected(m_a);
        QTest::keyClick(m_tree, Qt::Key_Right);
        break;
    case Action::UserDoubleClick:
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
        QVERIFY(seen.size() - before <= 1); // at once, and once
        QCOMPARE(m_tree->Selected(), node);
    }
    QCOMPARE(seen, changes);
}

void tst_TreeView::focusSelectsNothing()
{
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

QTEST_MAIN(tst_TreeView)
#include "tst_treeview.moc"
