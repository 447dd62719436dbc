// SPDX-License-Identifier: GPL-3.0-or-later
#include "browser/fichiers.h"
#include "browser/repertoires.h"
#include "browser/startupscan.h"
#include "library/liste.h"
#include "toolkit/error.h"

#include "browserfixture.h"
#include "childwalk.h"
#include "entries.h"
#include "errorboxes.h"
#include "fixture.h"
#include "listrows.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <memory>

using Toolkit::TTreeNode;

namespace {

// "fifo:P", "socket:P" and "link:TARGET>P" make such entries; a path ending in "/" a folder,
// anything else a file.
void build(TreeFixture &tree, const QByteArrayList &entries)
{
    for (const QByteArray &e : entries) {
        // The prefixes are tested before the trailing slash, so the ending of such an entry does
        // not matter. In "link:absent>Casse" the '>' stands at index 11: the target is the six
        // characters from index 5, "absent", and the link's own path starts at index 12, "Casse".
        if (e.startsWith("fifo:"))
            QVERIFY(makeFifo(e.mid(5)));
        else if (e.startsWith("socket:"))
            QVERIFY(makeSocket(e.mid(7)));
        else if (e.startsWith("link:"))
            QVERIFY(makeSymlink(e.mid(5, e.indexOf('>') - 5), e.mid(e.indexOf('>') + 1)));
        else if (e.endsWith('/'))
            tree.addFolder(e);
        else
            tree.add(e);
    }
}

// Takes its own copy, so the caller's list keeps its order. The order is that of the bytes:
// capitals come before small letters, as "Raccourci/Vraie/" before "Raccourci/lien/", and expected
// lists must be written that way.
QByteArrayList sorted(QByteArrayList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Valses has folders on three levels, one more than the start-up scan reads, so "Anciennes" shows
// whether a later read took place. Tango holds a file but no folder, and the "_1" in file names is
// not part of the music name listed.
const QByteArrayList Example = {
    "Tango/",           "Tango/Tango_1.wav", "Valses/Lentes/Anciennes/", "Valses/Viennoises/",
    "Valses/Valse.wav", "Valses/Polka_1.wav"};

} // namespace

// Checks the folder tree against real folders on disk, together with the path edit and the music
// list that follow its selection. A test calls start() with its entries, then works on the nodes,
// which it finds again by path.
class tst_Repertoires : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Runs before each test and again for each data row, so no row sees the folders or nodes of
    // another.
    void init();
    void cleanup();
    void startup_data();
    void startup();
    void example();
    void expandingAgain_data();
    void expandingAgain();
    void foldersChangingOnDisk_data();
    void foldersChangingOnDisk();
    void selectingAgain();
    void unreadableFolderBelow();
    void errorInTheChain();
    void cheminComplet();
    void existingChildAsTheWalk_data();
    void existingChildAsTheWalk();

private:
    // Every node's path, in the tree's absolute order.
    QByteArrayList paths() const;
    // Gives the first node with that path, or null when there is none.
    TTreeNode *node(const QByteArray &path) const;
    QByteArrayList children(const QByteArray &path) const;
    void start(const QByteArrayList &entries);
    void clickExpandButton(TTreeNode *node);

    // Paths in the tests are relative to this folder, which is made anew for each test.
    std::unique_ptr<TreeFixture> m_dir;
    // Parent of the tree; cleanup() deletes the window and none of the other widgets by name.
    QWidget *m_window = nullptr;
    TRepertoires *m_tree = nullptr;
    TFichiers *m_list = nullptr;
    Toolkit::TEdit *m_edit = nullptr;
};

void tst_Repertoires::initTestCase()
{
    // Made once for the whole run, not per test, and released in cleanupTestCase().
    createListe();
}

void tst_Repertoires::cleanupTestCase()
{
    deleteListe();
}

void tst_Repertoires::init()
{
    m_dir = std::make_unique<TreeFixture>();
    QVERIFY(m_dir->isValid());
    m_window = new QWidget;
    m_window->resize(600, 400);
    m_tree = new TRepertoires(m_window);
    m_tree->setGeometry(0, 40, 300, 360);
    m_list = sortedFichiers(m_window, {300, 40, 300, 360});
    m_edit = addEdit(m_window, {0, 0, 600, 30});
    // Both links are set before start() scans, because the tree reports a selection through them:
    // the path goes to the edit, the music of the folder to the list.
    m_tree->Edit_chemin = m_edit;
    m_tree->Liste_fichiers = m_list;
}

void tst_Repertoires::cleanup()
{
    // The widgets go first, while the folder they were showing still exists.
    delete m_window;
    m_dir.reset();
}

void tst_Repertoires::start(const QByteArrayList &entries)
{
    // The entries must be on disk before the scan, which reads the folders only at that moment.
    // The window is then shown and waited for, since clickExpandButton() needs rows that are laid
    // out.
    build(*m_dir, entries);
    scanWorkingDirectory(*m_tree);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

QByteArrayList tst_Repertoires::paths() const
{
    QByteArrayList out;
    // The iterator visits a parent before its children and goes into collapsed nodes too, so nodes
    // count here even when no row shows them.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        out << m_tree->CheminComplet(*it);
    return out;
}

TTreeNode *tst_Repertoires::node(const QByteArray &path) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (m_tree->CheminComplet(*it) == path)
            return *it;
    }
    return nullptr;
}

QByteArrayList tst_Repertoires::children(const QByteArray &path) const
{
    QByteArrayList out;
    // A path without a node gives an empty list, just as a node without children does.
    TTreeNode *parent = node(path);
    for (int i = 0; parent && i < parent->childCount(); ++i)
        out << Toolkit::TTreeView::Text(parent->child(i));
    return out;
}

void tst_Repertoires::clickExpandButton(TTreeNode *node)
{
    // The item's rectangle starts right of its indentation, and the button lies in the last step
    // of that indentation. Half a step left of the rectangle is the middle of the button: with a
    // left edge of 20 and a step of 20, the click lands at x = 10.
    const QRect r = m_tree->visualItemRect(node);
    const QPoint button(r.left() - m_tree->indentation() / 2, r.center().y());
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, button);
    // A click toggles, so the node must be collapsed beforehand; this also catches a click that
    // missed the button.
    QVERIFY(node->isExpanded());
}

void tst_Repertoires::startup_data()
{
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QByteArrayList>("nodes"); // sorted
    QTest::addColumn<QByteArrayList>("withButton"); // sorted

    // "Valses/Lentes/" has a sub-folder on disk but no button, because that third level has not
    // been read and the node has no child yet.
    QTest::newRow("two levels read")
        << Example << QByteArrayList{"Tango/", "Valses/", "Valses/Lentes/", "Valses/Viennoises/"}
        << QByteArrayList{"Valses/"};
    // A hidden folder is shown at the root but left out below it: ".Cachee/" has a node,
    // "Racine/.cache/" has none. Links to folders count as folders, so "Raccourci/" repeats the
    // children of "Racine/"; broken links, pipes, sockets and plain files give no node.
    QTest::newRow("hidden and system entries")
        << QByteArrayList{".Cachee/Sous/",
                          "Racine/.cache/",
                          "Racine/Vraie/",
                          "fifo:Racine/tube",
                          "socket:Racine/prise",
                          "link:../Racine/Vraie>Racine/lien",
                          "link:absent>Racine/casse",
                          "Racine/fichier.wav",
                          "link:Racine>Raccourci",
                          "link:absent>Casse",
                          "fifo:tube",
                          "Notes.txt"}
        << QByteArrayList{".Cachee/",        ".Cachee/Sous/", "Raccourci/",    "Raccourci/Vraie/",
                          "Raccourci/lien/", "Racine/",       "Racine/Vraie/", "Racine/lien/"}
        << QByteArrayList{".Cachee/", "Raccourci/", "Racine/"};
    QTest::newRow("only hidden sub-folders: no expand button")
        << QByteArrayList{"Seule/.a/", "Seule/.b/"} << QByteArrayList{"Seule/"} << QByteArrayList{};
    // The two root names differ only in letter case and must stay two nodes. "T" sorts before "t"
    // by byte, which sets the order of the expected list.
    QTest::newRow("names that are not UTF-8, byte for byte")
        << QByteArrayList{"\xC9t\xE9/\xE0 deux/", "\xC9T\xC9/"}
        << QByteArrayList{"\xC9T\xC9/", "\xC9t\xE9/", "\xC9t\xE9/\xE0 deux/"}
        << QByteArrayList{"\xC9t\xE9/"};
    QTest::newRow("blanks and underscores")
        << QByteArrayList{" Avant/_x_ y /"} << QByteArrayList{" Avant/", " Avant/_x_ y /"}
        << QByteArrayList{" Avant/"};
    QTest::newRow("no folder at all")
        << QByteArrayList{"Notes.txt", "Valse.wav"} << QByteArrayList{} << QByteArrayList{};
    QTest::newRow("empty working directory")
        << QByteArrayList{} << QByteArrayList{} << QByteArrayList{};
}

void tst_Repertoires::startup()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(QByteArrayList, nodes);
    QFETCH(QByteArrayList, withButton);
    // Set up before start(), so that a change made during the scan itself would be counted.
    QSignalSpy changes(m_edit, &Toolkit::TEdit::Change);
    start(entries);

    QCOMPARE(sorted(paths()), nodes);
    // Count takes in nodes of every depth: four in the first row, though only two are roots.
    QCOMPARE(m_tree->Count(), nodes.size());
    QByteArrayList buttons;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QVERIFY(!(*it)->isExpanded());
        // Having a child node is what stands for having an expand button.
        if ((*it)->childCount() > 0)
            buttons << m_tree->CheminComplet(*it);
    }
    QCOMPARE(sorted(buttons), withButton);
    QCOMPARE(m_tree->Selected(), nullptr);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(m_list->Count(), 0);
}

void tst_Repertoires::example()
{
    start(Example);
    m_tree->setSelected(node("Tango/"));
    QCOMPARE(m_edit->Text(), QByteArray("Tango/"));
    QCOMPARE(rows(*m_list), QByteArrayList{"Tango"});

    // The path reaches the edit before the music list is refilled; Actif is back by then, and
    // the tree's own echo of the expansion came while it was off.
    QList<QByteArrayList> musicsAtEdit;
    QList<bool> actifAtEdit, actifAtExpanded;
    // Notes the state at the very moment of the signal; looking after the click would show only
    // the final state.
    connect(m_edit, &Toolkit::TEdit::Change, this, [&] {
        musicsAtEdit << rows(*m_list);
        actifAtEdit << m_tree->Actif;
    });
    connect(m_tree, &Toolkit::TTreeView::Expanded, this, [&] { actifAtExpanded << m_tree->Actif; });

    // Empty for now, because the scan stopped at "Lentes". Expanding its parent reads one level
    // further, which is what gives "Anciennes" below.
    QVERIFY(children("Valses/Lentes/").isEmpty());
    clickExpandButton(node("Valses/"));
    QCOMPARE(children("Valses/Lentes/"), QByteArrayList{"Anciennes"});
    QCOMPARE(m_tree->Selected(), node("Valses/"));
    QCOMPARE(m_tree->Chemin, QByteArray("Valses/"));
    QCOMPARE(m_edit->Text(), QByteArray("Valses/"));
    QCOMPARE(rows(*m_list), (QByteArrayList{"Polka", "Valse"}));
    // The single entry still holds the music of the folder selected before, so the list had not
    // been refilled when the path arrived.
    QCOMPARE(musicsAtEdit, QList<QByteArrayList>{QByteArrayList{"Tango"}});
    QCOMPARE(actifAtEdit, QList<bool>{true});
    // One click brings two signals, the first seen while Actif is off, the second once it is on
    // again.
    QCOMPARE(actifAtExpanded, (QList<bool>{false, true}));
    QVERIFY(!node("Valses/Lentes/")->isExpanded());

    m_tree->setSelected(node("Valses/Lentes/Anciennes/"));
    QCOMPARE(m_edit->Text(), QByteArray("Valses/Lentes/Anciennes/"));
    QCOMPARE(m_list->Count(), 0);
}

void tst_Repertoires::expandingAgain_data()
{
    QTest::addColumn<bool>("collapseFirst");
    QTest::newRow("while still expanded") << false;
    QTest::newRow("after a collapse") << true;
}

void tst_Repertoires::expandingAgain()
{
    QFETCH(bool, collapseFirst);
    start(Example);
    TTreeNode *valses = node("Valses/");
    m_tree->Expand(valses);
    const QByteArrayList before = paths();
    // Created after the first Expand, so it counts only what the second one causes.
    QSignalSpy changes(m_edit, &Toolkit::TEdit::Change);
    // A witness for a refill: if the list were read again, "Mazurka" would show up in it.
    m_dir->add("Valses/Mazurka.wav");

    if (collapseFirst) {
        // Collapsing keeps the child nodes, so expanding again must find them and not add them
        // twice.
        valses->setExpanded(false);
        clickExpandButton(valses);
    } else {
        m_tree->Expand(valses);
    }
    // No node added; the node was selected already, so path and list stay as they were.
    QCOMPARE(paths(), before);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(rows(*m_list), (QByteArrayList{"Polka", "Valse"}));
    QVERIFY(m_tree->Actif);
}

void tst_Repertoires::foldersChangingOnDisk_data()
{
    QTest::addColumn<QByteArrayList>("changes"); // "mkdir P", "rmdir P", "rename P>Q"
    QTest::addColumn<QByteArray>("expand");
    QTest::addColumn<QByteArray>("parent");
    QTest::addColumn<QByteArrayList>("children"); // those of the start-up, in any order, first
    QTest::addColumn<QByteArrayList>("appended"); // then these, in this order

    // Written in byte order, because it is compared with the sorted start-up children.
    const QByteArrayList both = {"Lentes", "Viennoises"};
    QTest::newRow("created below the expanded node")
        << QByteArrayList{"mkdir Valses/Nouvelles/"} << QByteArray("Valses/")
        << QByteArray("Valses/") << both << QByteArrayList{"Nouvelles"};
    QTest::newRow("created two levels below")
        << QByteArrayList{"mkdir Valses/Lentes/Modernes/"} << QByteArray("Valses/")
        << QByteArray("Valses/Lentes/") << QByteArrayList{"Anciennes"}
        << QByteArrayList{"Modernes"};
    // Expanding "Valses/" reads the folders inside "Lentes/" but not those inside "Anciennes/", so
    // the new folder has no node yet.
    QTest::newRow("created, not shown until its parent is read")
        << QByteArrayList{"mkdir Valses/Lentes/Anciennes/Oubliees/"} << QByteArray("Valses/")
        << QByteArray("Valses/Lentes/Anciennes/") << QByteArrayList{} << QByteArrayList{};
    QTest::newRow("deleted: the node stays")
        << QByteArrayList{"rmdir Valses/Viennoises/"} << QByteArray("Valses/")
        << QByteArray("Valses/") << both << QByteArrayList{};
    QTest::newRow("renamed: a second node")
        << QByteArrayList{"rename Valses/Viennoises>Valses/Vienne"} << QByteArray("Valses/")
        << QByteArray("Valses/") << both << QByteArrayList{"Vienne"};
    // Names are matched with their letter case, so the new spelling finds no existing node. The
    // old node stays, since a read adds nodes and removes none.
    QTest::newRow("renamed in letter case only: a second node")
        << QByteArrayList{"rename Valses/Viennoises>Valses/VIENNOISES"} << QByteArray("Valses/")
        << QByteArray("Valses/") << both << QByteArrayList{"VIENNOISES"};
    QTest::newRow("made hidden: a second node is not added")
        << QByteArrayList{"rename Valses/Viennoises>Valses/.Viennoises"} << QByteArray("Valses/")
        << QByteArray("Valses/") << both << QByteArrayList{};
    // "Un" goes below "Lentes", so only "Nouvelles" is appended to the parent looked at here.
    QTest::newRow("two created, in the order they were found")
        << QByteArrayList{"mkdir Valses/Lentes/Un/", "mkdir Valses/Nouvelles/"}
        << QByteArray("Valses/") << QByteArray("Valses/") << both << QByteArrayList{"Nouvelles"};
    // Folders are removed from the deepest up, as a folder must be empty to go. "Valses" still
    // holds its music files, so it is renamed away instead; its path is gone all the same when it
    // is expanded.
    QTest::newRow("the expanded node itself deleted")
        << QByteArrayList{"rmdir Valses/Viennoises/", "rmdir Valses/Lentes/Anciennes/",
                          "rmdir Valses/Lentes/", "rename Valses>Ailleurs"}
        << QByteArray("Valses/") << QByteArray("Valses/") << both << QByteArrayList{};
}

void tst_Repertoires::foldersChangingOnDisk()
{
    QFETCH(QByteArrayList, changes);
    QFETCH(QByteArray, expand);
    QFETCH(QByteArray, parent);
    QFETCH(QByteArrayList, children);
    QFETCH(QByteArrayList, appended);

    start(Example);
    // This first read creates the nodes of both levels before anything changes on disk; the second
    // Expand is the one under test.
    m_tree->Expand(node("Valses/"));
    for (const QByteArray &change : changes) {
        // What follows the first blank: "mkdir Valses/Nouvelles/" gives "Valses/Nouvelles/". For a
        // rename it is still "P>Q", split further down, and for a removal the final slash is cut
        // off.
        const QByteArray path = change.mid(change.indexOf(' ') + 1);
        if (change.startsWith("mkdir"))
            m_dir->addFolder(path);
        else if (change.startsWith("rmdir"))
            m_dir->remove(path.chopped(1));
        else
            QCOMPARE(std::rename(path.left(path.indexOf('>')).constData(),
                                 path.mid(path.indexOf('>') + 1).constData()),
                     0);
    }
    // The local variable of the same name hides the method, hence the "this".
    const QByteArrayList before = this->children(parent);
    // With nothing selected, the Expand below has to select the node anew; on a node selected
    // already, path and list would stay as they were.
    m_tree->setSelected(nullptr);
    m_tree->Expand(node(expand));

    const QByteArrayList after = this->children(parent);
    // Existing nodes keep their places and new ones come after them. Only the old part is sorted
    // for the comparison, since the order in which the disk gives folders is not fixed.
    QCOMPARE(after.mid(0, before.size()), before);
    QCOMPARE(sorted(before), children);
    QCOMPARE(after.mid(before.size()), appended);
    QCOMPARE(m_edit->Text(), expand);
}

void tst_Repertoires::selectingAgain()
{
    start(Example);
    QSignalSpy changes(m_edit, &Toolkit::TEdit::Change);
    m_tree->setSelected(node("Valses/"));
    QCOMPARE(changes.count(), 1);

    m_dir->add("Valses/Mazurka.wav");
    // Selecting the selected node again is no change: no signal, and the new file stays out of the
    // list.
    m_tree->setSelected(node("Valses/"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(rows(*m_list), (QByteArrayList{"Polka", "Valse"}));

    // Going away and coming back makes two more changes, three in all, and the return reads the
    // folder afresh.
    m_tree->setSelected(node("Tango/"));
    m_tree->setSelected(node("Valses/"));
    QCOMPARE(changes.count(), 3);
    QCOMPARE(rows(*m_list), (QByteArrayList{"Mazurka", "Polka", "Valse"}));

    // A deleted folder keeps its node; it shows its path and no music.
    m_dir->remove("Tango/Tango_1.wav");
    // The file had to go first, because a folder must be empty to be removed.
    m_dir->remove("Tango");
    m_tree->setSelected(node("Tango/"));
    QCOMPARE(m_edit->Text(), QByteArray("Tango/"));
    QCOMPARE(m_list->Count(), 0);
}

void tst_Repertoires::unreadableFolderBelow()
{
    // The extra folder and music file would betray a read that got through while "Lentes" is
    // locked.
    start(Example + QByteArrayList{"Valses/Lentes/Fermees/", "Valses/Lentes/x.wav"});
    {
        UnreadableFolder locked("Valses/Lentes");
        QVERIFY(locked.isValid());
        m_tree->Expand(node("Valses/"));
        m_tree->setSelected(node("Valses/Lentes/"));
        // A folder that cannot be read counts as empty: no child nodes, no music and no error that
        // stops the test.
        QVERIFY(children("Valses/Lentes/").isEmpty());
        QCOMPARE(m_list->Count(), 0);
    }
    // The lock ended with the block above. The failed read is not remembered, so expanding the
    // parent again finds both sub-folders.
    m_tree->setSelected(nullptr);
    m_tree->Expand(node("Valses/"));
    QCOMPARE(sorted(children("Valses/Lentes/")), (QByteArrayList{"Anciennes", "Fermees"}));
}

void tst_Repertoires::errorInTheChain()
{
    start(Example);
    // Throws from inside the tree's own update, after the edit has its new text and before the
    // list is refilled. That is why the path is right below while the list is empty.
    connect(m_edit, &Toolkit::TEdit::Change, this,
            [] { throw Toolkit::Error(QStringLiteral("Boum")); });
    ErrorBoxes boxes;
    clickExpandButton(node("Valses/"));

    // The change handler is left where the error came; the tree goes on working.
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Boum.")});
    QCOMPARE(m_edit->Text(), QByteArray("Valses/"));
    QCOMPARE(m_list->Count(), 0);
    // Actif must come back on even when the update is cut short, or the tree would no longer
    // respond to later expansions.
    QVERIFY(m_tree->Actif);
    m_tree->Expand(node("Valses/Lentes/"));
    QVERIFY(node("Valses/Lentes/")->isExpanded());
    QCOMPARE(m_edit->Text(), QByteArray("Valses/Lentes/"));
    // The second box comes from the Expand called directly: there too the error ends in a box and
    // does not reach the caller.
    QCOMPARE(boxes.texts.size(), 2);
}

void tst_Repertoires::cheminComplet()
{
    // No folder exists on disk here; the path is built from the texts of the nodes alone, up to
    // the root.
    TTreeNode *a = m_tree->AddChild(nullptr, "A");
    TTreeNode *c = m_tree->AddChild(m_tree->AddChild(a, "B"), "\xE9");
    QCOMPARE(m_tree->CheminComplet(a), QByteArray("A/"));
    QCOMPARE(m_tree->CheminComplet(c), QByteArray("A/B/\xE9/"));
    QCOMPARE(m_tree->CheminComplet(nullptr), QByteArray());
}

void tst_Repertoires::existingChildAsTheWalk_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u})
        QTest::addRow("seed %u", seed) << seed;
}

// Random folder trees that use the same few names at every depth, read by the start-up scan,
// then expanded and expanded again while folders appear on disk, roots are added twice and
// nodes are deleted (which the next read gives back). After every step the tree's search for
// an existing child must give the node that a walk of every node in order gives.
void tst_Repertoires::existingChildAsTheWalk()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // Pairs that are easily confused: "A" and "a" differ in case only, and the two accented names
    // are one word in Latin-1 and in UTF-8.
    const QByteArrayList names = {"A", "a", "B", "\xC9t\xE9", "\xC3\x89t\xC3\xA9", "Cours 1"};
    const auto pick = [&](const auto &list) { return list.at(random.bounded(int(list.size()))); };
    // The empty path stands for the working directory, so there is always a parent to pick.
    QByteArrayList folders{QByteArray()};
    const auto addFolder = [&] {
        const QByteArray parent = pick(folders);
        // A parent four levels deep gets no child, so "A/B/A/" may still grow to four levels but
        // no further. The same path may be drawn twice; it then merely counts double in later
        // picks.
        if (parent.count('/') < 4) {
            folders << parent + pick(names) + '/';
            m_dir->addFolder(folders.last());
        }
    };
    for (int i = 0; i < 40; ++i)
        addFolder();
    // Nothing left to build: the folders were made above, and this only scans and shows the
    // window.
    start({});
    QVERIFY(m_tree->Count() > 0);

    for (int step = 0; step < 40; ++step) {
        // Gathered anew at each step, since reads and deletions make pointers from an earlier step
        // stale.
        QList<TTreeNode *> nodes;
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            nodes << *it;
        // Deletions can empty the tree; a fresh scan brings the roots back, as there would be no
        // node to pick.
        if (nodes.isEmpty()) {
            scanWorkingDirectory(*m_tree);
            continue;
        }
        TTreeNode *node = pick(nodes);
        switch (random.bounded(5)) {
        case 0:
            addFolder();
            break;
        case 1:
            // Only roots are added again, under a name the tree already has.
            if (!node->parent())
                m_tree->Initialise(Toolkit::TTreeView::Text(node));
            break;
        case 2:
            // The selected node is spared. Deleting any other takes its children with it.
            if (node != m_tree->Selected())
                delete node;
            break;
        // Covers 3 and 4, so about two steps in five expand a node, half of them after collapsing
        // it first.
        default:
            if (random.bounded(2))
                node->setExpanded(false);
            m_tree->Expand(node);
            break;
        }
        // An empty answer means that both searches agree for these names; otherwise the text says
        // where they differ, and the step number helps to replay the seed.
        const QByteArray wrong = findChildDisagreement(*m_tree, names);
        QVERIFY2(wrong.isEmpty(), qPrintable("step " + QByteArray::number(step) + ": " + wrong));
    }
}

QTEST_MAIN(tst_Repertoires)
#include "tst_repertoires.moc"
