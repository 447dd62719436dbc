// SPDX-License-Identifier: GPL-3.0-or-later
// The window over a shared folder that answers each call 20 ms late (the tests' FUSE file
// system, stallfs.h), driven by clicks: expanding a folder of 20 sub-folders, choosing a piece
// with three variants, starting it, choosing another folder. Meanwhile the window's loop is
// probed every 20 ms and a key typed into another window must be answered: no gap over
// 100 ms, and each action done within twice its fewest calls at 20 ms each. The parts that
// follow the window (the beats, the desktop's player, the lesson plan) read off its thread too.
// A share that stalls is told naming its folder, and the window answers throughout; a folder
// chosen and dropped before it was read leaves the tree on the folder the lists show.
#include <app/assembly.h>
#include <app/counts/beatwatch.h>
#include <app/lessonplan/planrun.h>
#include <app/remotes/mprisbridge.h>
#include <app/window/listmenu.h>
#include <app/window/unit1.h>
#include <browser/fichiers.h>
#include <browser/repertoires.h>
#include <fsworker/asker.h>
#include <toolkit/edit.h>
#include <toolkit/label.h>
#include <toolkit/listbox.h>

#include <listrows.h>
#include <stallfs.h>
#include <virtualoutput.h>
#include <wavfile.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using Toolkit::TTreeNode;

namespace {

constexpr int DelayMs = 20;

// The longest the window's event loop went without turning, in ms, while it is watched.
class LoopProbe : public QObject
{
public:
    LoopProbe()
    {
        m_timer.setInterval(DelayMs);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_since.start();
        m_timer.start();
    }
    qint64 longest() const { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

QByteArrayList childNames(const TTreeNode *node)
{
    QByteArrayList names;
    for (int i = 0; node && i < node->childCount(); ++i)
        names << Toolkit::TTreeView::Text(node->child(i));
    return names;
}

} // namespace

class TestSharedFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void actionsNeverBlock_data();
    void actionsNeverBlock();
    void stalledFolderTold();
    void partsReadOffTheWindow_data();
    void partsReadOffTheWindow();
    void droppedFolderLeavesTheTree_data();
    void droppedFolderLeavesTheTree();
    void markingNeverBlocks();

private:
    TTreeNode *root(const QByteArray &name) const;
    void clickNode(TTreeNode *node);
    void clickExpandButton(TTreeNode *node);
    void clickMusic(const QByteArray &name);
    bool idle() const;
    void needsShare();
    // Waits until the share has had no call for a while: what an action read ahead is read.
    void settle();

    QTemporaryDir m_folder;
    QByteArray m_mount, m_previous;
    std::unique_ptr<StallFs> m_fs;
    std::unique_ptr<TForm1> m_form;
    QLineEdit m_elsewhere; // another window, typed into during an action
};

void TestSharedFolder::initTestCase()
{
    const QByteArray top = QFile::encodeName(m_folder.path());
    const QByteArray source = top + "/share";
    m_mount = top + "/mnt";
    QVERIFY(QDir().mkpath(QFile::decodeName(m_mount)));
    const auto wav = [&](const QByteArray &path) {
        QVERIFY(QDir().mkpath(QFile::decodeName(source + '/' + path.left(path.lastIndexOf('/')))));
        QVERIFY(writeWav(source + '/' + path, WavSpec{8000, 8000, 1},
                         [](int64_t i, int) { return (i % 80) / 80.0 - 0.5; }));
    };
    // Ecole: 20 lessons, each with a piece and a folder of older ones.
    for (int i = 0; i < 20; ++i) {
        const QByteArray lesson = source + "/Ecole/Cours" + QByteArray::number(i);
        QVERIFY(QDir().mkpath(QFile::decodeName(lesson + "/Anciennes")));
        wav("Ecole/Cours" + QByteArray::number(i) + "/Valse.wav");
    }
    for (const char *path : {"Valses/valse.wav", "Valses/valse_lent.wav", "Valses/valse_vif.wav",
                             "Valses/tango.wav", "Tangos/milonga.wav", "Tangos/vals_lent.wav"})
        wav(path);
    QFile cue(QFile::decodeName(source + "/Valses/valse.txt"));
    QVERIFY(cue.open(QIODevice::WriteOnly));
    cue.write("0.5 Préparation\n");
    cue.close();
    // The teacher's beats of valse: four in its second.
    QFile beats(QFile::decodeName(source + "/Valses/valse.beats"));
    QVERIFY(beats.open(QIODevice::WriteOnly));
    beats.write("0.125\t1\n0.375\t2\n0.625\t3\n0.875\t4\n");
    beats.close();
    m_fs = std::make_unique<StallFs>(source, m_mount);
    m_previous = QFile::encodeName(QDir::currentPath());
    m_elsewhere.show();
}

void TestSharedFolder::cleanupTestCase()
{
    QDir::setCurrent(QFile::decodeName(m_previous));
    m_fs.reset();
}

void TestSharedFolder::needsShare()
{
    if (!m_fs->isMounted())
        QSKIP(qPrintable("no test file system here: " + m_fs->whyNot()));
}

void TestSharedFolder::init()
{
    if (!m_fs->isMounted())
        return;
    QVERIFY(QDir::setCurrent(QFile::decodeName(m_mount)));
    Unit1::resetState();
    m_form = std::make_unique<TForm1>(std::make_unique<Audio::VirtualAudioOutput>());
    m_form->setWindowState(Qt::WindowNoState);
    m_form->resize(1100, 700);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestSharedFolder::cleanup()
{
    if (!m_fs->isMounted())
        return;
    m_fs->release();
    m_fs->delay(0);
    m_fs->giveTypes(true);
    m_form.reset();
    QVERIFY(QDir::setCurrent(QFile::decodeName(m_previous)));
}

TTreeNode *TestSharedFolder::root(const QByteArray &name) const
{
    for (int i = 0; i < Unit1::Repertoires->topLevelItemCount(); ++i)
        if (Toolkit::TTreeView::Text(Unit1::Repertoires->topLevelItem(i)) == name)
            return Unit1::Repertoires->topLevelItem(i);
    return nullptr;
}

void TestSharedFolder::clickNode(TTreeNode *node)
{
    QTest::mouseClick(Unit1::Repertoires->viewport(), Qt::LeftButton, {},
                      Unit1::Repertoires->visualItemRect(node).center());
}

void TestSharedFolder::clickExpandButton(TTreeNode *node)
{
    const QRect r = Unit1::Repertoires->visualItemRect(node);
    QTest::mouseClick(Unit1::Repertoires->viewport(), Qt::LeftButton, {},
                      QPoint(r.left() - Unit1::Repertoires->indentation() / 2, r.center().y()));
}

void TestSharedFolder::clickMusic(const QByteArray &name)
{
    for (int i = 0; i < Unit1::Fichiers->Count(); ++i)
        if (Unit1::Fichiers->Items(i) == name)
            QTest::mouseClick(Unit1::Fichiers->viewport(), Qt::LeftButton, {},
                              Unit1::Fichiers->visualItemRect(Unit1::Fichiers->item(i)).center());
}

bool TestSharedFolder::idle() const
{
    return !m_form->disk()->isPending();
}

void TestSharedFolder::settle()
{
    for (long calls = -1; calls != m_fs->calls();) {
        calls = m_fs->calls();
        QTest::qWait(100);
    }
}

void TestSharedFolder::actionsNeverBlock_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<long>("fewestCalls");
    QTest::addColumn<bool>("types"); // whether the share's listings give the entries' types

    // This share is asked three times for the attributes of each name it opens (a look-up, and
    // the permission checks of a share with no attribute cache) and once per listing or read.
    // Ecole's listing and its 20 sub-folders', each opened from Ecole.
    QTest::newRow("expanding a folder of 20 sub-folders")
        << QByteArray("expand") << 21 * 4L << true;
    // Without types, each entry not hidden is looked at (three calls): Ecole's 20 folders, the
    // 2 entries of each of them.
    QTest::newRow("expanding a folder of 20 sub-folders, no entry types")
        << QByteArray("expand") << 21 * 4L + (20 + 20 * 2) * 3 << false;
    // Valses read once, for the music and for its variants.
    QTest::newRow("choosing a piece with 3 variants") << QByteArray("piece") << 4L << true;
    // The WAV was opened when it was chosen: only looked at (Valses and its name looked up), and
    // the cue file looked up, opened and read to its end (two reads).
    QTest::newRow("F5 until the sound plays")
        << QByteArray("start") << (3 + 3) + (3 + 3 + 1 + 2L) << true;
    QTest::newRow("another folder while a piece is chosen") << QByteArray("folder") << 4L << true;
    // Only its two WAVs looked at: the music list needs to know nothing of the rest.
    QTest::newRow("another folder while a piece is chosen, no entry types")
        << QByteArray("folder") << 4L + 2 * 3 << false;
}

void TestSharedFolder::actionsNeverBlock()
{
    QFETCH(QByteArray, action);
    QFETCH(long, fewestCalls);
    QFETCH(bool, types);
    needsShare();
    TForm1 &form = *m_form;
    TTreeNode *ecole = root("Ecole");
    TTreeNode *valses = root("Valses");
    QVERIFY(ecole && valses);
    // Where each action starts from, at full speed.
    if (action != "expand") {
        clickNode(valses);
        QTRY_VERIFY(idle());
        QCOMPARE(form.Edit_repertoire->Text(), "Valses/");
    }
    if (action == "start" || action == "folder") {
        clickMusic("valse");
        QCOMPARE(form.state().music, "valse");
    }
    // As a teacher takes a moment: what a choice reads ahead (the piece's WAV) is read.
    for (long calls = -1; calls != m_fs->calls();) {
        calls = m_fs->calls();
        QTest::qWait(100);
    }

    m_fs->delay(DelayMs);
    m_fs->giveTypes(types);
    const long before = m_fs->calls();
    m_elsewhere.clear();
    m_elsewhere.activateWindow();
    LoopProbe probe;
    QTest::qWait(2 * DelayMs);
    QElapsedTimer took;
    took.start();
    qint64 typedAt = -1;
    QTimer::singleShot(DelayMs, &m_elsewhere, [&] {
        QTest::keyClick(&m_elsewhere, Qt::Key_A);
        typedAt = took.elapsed();
    });
    std::function<bool()> done;
    if (action == "expand") {
        clickExpandButton(ecole);
        done = [&] { return idle() && form.Edit_repertoire->Text() == "Ecole/"; };
    } else if (action == "piece") {
        clickMusic("valse");
        done = [&] { return form.state().music == "valse"; };
    } else if (action == "start") {
        form.RemoteClick(&form);
        done = [&] { return form.state().playing; };
    } else {
        clickNode(root("Tangos"));
        done = [&] { return idle() && form.Edit_repertoire->Text() == "Tangos/"; };
    }
    // Looked at every millisecond, the loop turning meanwhile.
    while (!done() && took.elapsed() < 10000)
        QTest::qWait(1);
    const qint64 ms = took.elapsed();
    QVERIFY(done());
    const long calls = m_fs->calls() - before;
    QTest::qWait(2 * DelayMs);
    const qint64 longestGap = probe.longest();
    m_fs->delay(0);
    m_fs->giveTypes(true);
    qInfo("%ld calls, done in %lld ms, the loop's longest gap %lld ms, a key typed %lld ms in",
          calls, ms, longestGap, typedAt);

    QVERIFY2(longestGap <= 100, qPrintable(QString::number(longestGap)));
    QVERIFY2(ms <= 2 * fewestCalls * DelayMs, qPrintable(QString::number(ms)));
    // Counted until done: with what started meanwhile (the music read ahead of the sound).
    QVERIFY2(calls <= 2 * fewestCalls, qPrintable(QString::number(calls)));
    if (ms > DelayMs + 100) {
        // The key was typed while the action went on, and answered at once.
        QVERIFY(typedAt >= 0 && typedAt < ms);
        QCOMPARE(m_elsewhere.text(), "a");
    }

    // What the action shows, as on a local disk.
    if (action == "expand") {
        QCOMPARE(childNames(ecole).size(), 20);
        QCOMPARE(childNames(ecole->child(7)), QByteArrayList{"Anciennes"});
        QVERIFY(ecole->isSelected());
        QCOMPARE(rows(*Unit1::Fichiers), QByteArrayList());
    } else if (action == "piece") {
        QCOMPARE(rows(*form.ListBoxVitesse), (QByteArrayList{"", "lent", "vif"}));
        QCOMPARE(form.state().variant, "");
        QCOMPARE(form.state().title, "valse");
    } else if (action == "start") {
        QCOMPARE(form.Label_Joue->Caption(), "Vous écoutez:   Valses/valse ");
        QCOMPARE(form.state().lengthMs, 1000);
    } else {
        QCOMPARE(rows(*Unit1::Fichiers), (QByteArrayList{"milonga", "vals"}));
        QCOMPARE(form.state().music, "");
        QCOMPARE(rows(*form.ListBoxVitesse), QByteArrayList());
    }
}

// Every call of the share hangs: choosing a folder returns at once, the lists keep what they
// showed, the pointer says "busy" after 250 ms, and once the give-up time has passed the
// window's line says which folder does not answer.
void TestSharedFolder::stalledFolderTold()
{
    needsShare();
    TForm1 &form = *m_form;
    clickNode(root("Valses"));
    QTRY_VERIFY(idle());
    form.disk()->setGiveUpMs(500);
    const QByteArrayList before = rows(*Unit1::Fichiers);
    m_fs->stall();
    QSignalSpy told(&form, &TForm1::FolderFailed); // what the screen reader is given
    LoopProbe probe;
    clickNode(root("Tangos"));
    QVERIFY(!idle());
    QCOMPARE(rows(*Unit1::Fichiers), before);
    QCOMPARE(form.Edit_repertoire->Text(), "Valses/");
    QVERIFY(!QGuiApplication::overrideCursor());
    QTRY_VERIFY(QGuiApplication::overrideCursor()
                && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor);
    QTRY_COMPARE(form.Label_Joue->Caption(),
                 "Le dossier partagé « Tangos » ne répond pas (délai dépassé).");
    QVERIFY(form.Label_Joue->isVisible());
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0][0].toString(), form.Label_Joue->Caption());
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY2(probe.longest() <= 100, qPrintable(QString::number(probe.longest())));
    QCOMPARE(rows(*Unit1::Fichiers), before);
    m_fs->release();
}

void TestSharedFolder::partsReadOffTheWindow_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::newRow("choosing a piece with a beat file") << QByteArray("piece");
    QTest::newRow("its variant's menu, to add it to the plan") << QByteArray("menu");
}

// With the window's parts: a piece chosen has its beat file and its length read for the counts,
// its length for the desktop's player and for the plan; the variants' menu opened on it notes
// its start point for the plan. At 20 ms a call the loop never waits over 100 ms for them, and
// what they show once read is what a local disk shows.
void TestSharedFolder::partsReadOffTheWindow()
{
    QFETCH(QByteArray, action);
    needsShare();
    TForm1 &form = *m_form;
    const WindowParts parts = assembleWindow(form);
    MprisBridge desktop(form, parts.plan);
    BeatWatch &beats = *form.findChild<BeatWatch *>();
    clickNode(root("Valses"));
    QTRY_VERIFY(idle());
    if (action == "menu") {
        clickMusic("valse");
        QCOMPARE(form.state().music, "valse");
        form.seekTo(250);
        QCOMPARE(form.ButtonDebut->text(), QStringLiteral("25%"));
    }
    settle();

    m_fs->delay(DelayMs);
    const long before = m_fs->calls();
    LoopProbe probe;
    QTest::qWait(2 * DelayMs);
    QElapsedTimer took;
    took.start();
    if (action == "piece") {
        clickMusic("valse");
        QTRY_VERIFY(!beats.grid().isEmpty() && beats.lengthMs() >= 0
                    && desktop.state().track().lengthUs >= 0);
    } else {
        Toolkit::TListBox &list = *form.ListBoxVitesse;
        QTest::mousePress(list.viewport(), Qt::RightButton, {},
                          list.visualItemRect(list.item(0)).center());
        QTRY_VERIFY(form.VariantsMenu->isVisible());
        QCOMPARE(form.ButtonDebut->text(), QStringLiteral("Début")); // the row chosen again
    }
    const qint64 ms = took.elapsed();
    settle();
    const long calls = m_fs->calls() - before;
    const qint64 longestGap = probe.longest();
    m_fs->delay(0);
    qInfo("%ld calls, read in %lld ms, the loop's longest gap %lld ms", calls, ms, longestGap);
    QVERIFY2(longestGap <= 100, qPrintable(QString::number(longestGap)));

    if (action == "piece") {
        QCOMPARE(beats.wav(), "Valses/valse.wav");
        QCOMPARE(beats.grid().size(), 4);
        QCOMPARE(beats.grid().beatsPerBar(), 4);
        QCOMPARE(beats.lengthMs(), 1000);
        QVERIFY(!beats.searching());
        QCOMPARE(desktop.state().track().lengthUs, 1000000);
    } else {
        QAction *add = nullptr;
        for (QAction *a : form.VariantsMenu->actions())
            if (a->text() == QStringLiteral("Ajouter au programme"))
                add = a;
        QVERIFY(add);
        QTest::mouseClick(form.VariantsMenu, Qt::LeftButton, {},
                          form.VariantsMenu->actionGeometry(add).center());
        QTRY_VERIFY(!form.VariantsMenu->isVisible());
        QCOMPARE(parts.plan->document().items.size(), 1);
        // The start point shown before the menu opened.
        QCOMPARE(parts.plan->document().items[0].startMs, 250);
        QCOMPARE(parts.plan->document().items[0].lengthS, 1);
    }
}

void TestSharedFolder::droppedFolderLeavesTheTree_data()
{
    QTest::addColumn<QByteArray>("dropped");
    QTest::newRow("given up") << QByteArray("given up");
    QTest::newRow("a music of the list picked meanwhile") << QByteArray("music");
}

// Tangos clicked while the share stalls, and dropped before it is read: the tree selects Valses
// again, whose musics the lists still show, without reading it again; a click on Tangos once
// the share answers chooses it.
void TestSharedFolder::droppedFolderLeavesTheTree()
{
    QFETCH(QByteArray, dropped);
    needsShare();
    TForm1 &form = *m_form;
    clickNode(root("Valses"));
    QTRY_VERIFY(idle());
    form.disk()->setGiveUpMs(500);
    const QByteArrayList valses = rows(*Unit1::Fichiers);
    m_fs->stall();
    clickNode(root("Tangos"));
    QVERIFY(!idle());
    QCOMPARE(Unit1::Repertoires->currentItem(), root("Tangos"));
    if (dropped == "given up") {
        QTRY_COMPARE(form.Label_Joue->Caption(),
                     "Le dossier partagé « Tangos » ne répond pas (délai dépassé).");
        QVERIFY(idle()); // Valses is not read again
    } else {
        clickMusic("valse");
        QVERIFY(!idle()); // the music's read, under way
    }
    QCOMPARE(Unit1::Repertoires->currentItem(), root("Valses"));
    QVERIFY(root("Valses")->isSelected());
    QVERIFY(!root("Tangos")->isSelected());
    QCOMPARE(form.Edit_repertoire->Text(), "Valses/");
    m_fs->release();
    if (dropped == "music")
        QTRY_COMPARE(form.state().music, "valse");
    QTRY_VERIFY(idle());
    QCOMPARE(Unit1::Repertoires->currentItem(), root("Valses"));
    QCOMPARE(rows(*Unit1::Fichiers), valses);

    clickNode(root("Tangos"));
    QTRY_VERIFY(idle());
    QCOMPARE(form.Edit_repertoire->Text(), "Tangos/");
    QCOMPARE(rows(*Unit1::Fichiers), (QByteArrayList{"milonga", "vals"}));
    QVERIFY(root("Tangos")->isSelected());
}

// "Par défaut" on valse's "lent" at 20 ms a call: the renames and the folder's read after them
// off the window's thread, then the variants listed again with the new default chosen.
void TestSharedFolder::markingNeverBlocks()
{
    needsShare();
    TForm1 &form = *m_form;
    const QByteArray valses = QFile::encodeName(m_folder.path()) + "/share/Valses/";
    const auto putBack = qScopeGuard([&] {
        QFile::rename(QFile::decodeName(valses + "valse_ lent.wav"),
                      QFile::decodeName(valses + "valse_lent.wav"));
    });
    clickNode(root("Valses"));
    QTRY_VERIFY(idle());
    clickMusic("valse");
    QCOMPARE(rows(*form.ListBoxVitesse), (QByteArrayList{"", "lent", "vif"}));
    form.chooseVariantRow(1);
    QCOMPARE(form.state().variant, "lent");
    settle();

    m_fs->delay(DelayMs);
    const long before = m_fs->calls();
    LoopProbe probe;
    QTest::qWait(2 * DelayMs);
    QElapsedTimer took;
    took.start();
    QTest::mouseClick(form.ButtonDefaut, Qt::LeftButton);
    const auto done = [&] { return idle() && rows(*form.ListBoxVitesse).contains(" lent"); };
    while (!done() && took.elapsed() < 10000)
        QTest::qWait(1);
    QVERIFY(done());
    const qint64 ms = took.elapsed();
    const long calls = m_fs->calls() - before;
    QTest::qWait(2 * DelayMs);
    const qint64 longestGap = probe.longest();
    m_fs->delay(0);
    qInfo("%ld calls, done in %lld ms, the loop's longest gap %lld ms", calls, ms, longestGap);
    QVERIFY2(longestGap <= 100, qPrintable(QString::number(longestGap)));
    // As on a local disk: "lent" marked, the list's first row chosen.
    QCOMPARE(rows(*form.ListBoxVitesse), (QByteArrayList{"", " lent", "vif"}));
    QCOMPARE(form.state().variant, "");
    QVERIFY(QFile::exists(QFile::decodeName(valses + "valse_ lent.wav")));
    QVERIFY(!QFile::exists(QFile::decodeName(valses + "valse_lent.wav")));
}

QTEST_MAIN(TestSharedFolder)
#include "tst_sharedfolder.moc"
