// SPDX-License-Identifier: GPL-3.0-or-later
// The plan being edited, without a window: its rows added, moved and removed with the standby
// following its row, labels, times and the name, the modified flag; saving with the "changed on
// disk" check, an unreadable file and a read-only one; an item's variant found again after
// "Par défaut" renamed its file, and written under its name now.
#include "plan/session.h"

#include "fixture.h"
#include "unreadable.h"
#include "wavfile.h"

#include <library/defaultmarking.h>
#include <library/naming.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <sys/stat.h>

using Edit = std::function<bool(Plan::Session &)>;
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Plan::SaveStatus)

namespace {

const QByteArray Three = "#EXTM3U\n"
                         "#PLAYLIST:Lundi\n"
                         "#EXTINF:60,Pliés\n"
                         "../Valses/Valse_90.wav\n"
                         "#EXTINF:60,Tendus\n"
                         "../Valses/Valse.wav\n"
                         "#EXTINF:60,Frappés\n"
                         "../Valses/Tango_ 120.wav\n";

QByteArray here()
{
    return QFile::encodeName(QDir::currentPath());
}

// A music file of one second.
void makeWav(TreeFixture &tree, const QByteArray &path)
{
    tree.add(path);
    WavSpec spec;
    spec.rate = 8000;
    spec.channels = 1;
    spec.frames = 8000;
    QVERIFY(writeWav(path, spec, [](int64_t i, int) { return (i % 80) / 80.0 - 0.5; }));
}

QStringList labels(const Plan::Session &session)
{
    QStringList out;
    for (int i = 0; i < session.count(); ++i)
        out << session.label(i);
    return out;
}

} // namespace

class tst_PlanSession : public QObject
{
    Q_OBJECT

private slots:
    void edits_data();
    void edits();
    void noEditWhileAnItemPlays();
    void addToNoPlan();
    void save_data();
    void save();
    void followsTheDefaultMarker_data();
    void followsTheDefaultMarker();
};

void tst_PlanSession::edits_data()
{
    QTest::addColumn<int>("standby"); // before the edit
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("standbyAfter");

    const auto move = [](int from, int to) {
        return Edit([from, to](Plan::Session &s) { return s.move(from, to); });
    };
    const auto remove = [](int row) {
        return Edit([row](Plan::Session &s) { return s.remove(row); });
    };
    QTest::newRow("the standby's row moved down")
        << 0 << move(0, 2) << true << QStringList{"Tendus", "Frappés", "Pliés"} << 2;
    QTest::newRow("a row moved over the standby")
        << 1 << move(0, 2) << true << QStringList{"Tendus", "Frappés", "Pliés"} << 0;
    QTest::newRow("a row moved up before the standby")
        << 1 << move(2, 0) << true << QStringList{"Frappés", "Pliés", "Tendus"} << 2;
    QTest::newRow("a move outside the rows")
        << 0 << move(0, 3) << false << QStringList{"Pliés", "Tendus", "Frappés"} << 0;
    QTest::newRow("a row before the standby removed")
        << 2 << remove(0) << true << QStringList{"Tendus", "Frappés"} << 1;
    QTest::newRow("the standby removed, the last row")
        << 2 << remove(2) << true << QStringList{"Pliés", "Tendus"} << 1;
    QTest::newRow("a label") << 0 << Edit([](Plan::Session &s) { return s.setLabel(1, "Dégagés"); })
                             << true << QStringList{"Pliés", "Dégagés", "Frappés"} << 0;
    QTest::newRow("the same label")
        << 0 << Edit([](Plan::Session &s) { return s.setLabel(1, "Tendus"); }) << false
        << QStringList{"Pliés", "Tendus", "Frappés"} << 0;
    QTest::newRow("an empty label: the music's name")
        << 0 << Edit([](Plan::Session &s) { return s.setLabel(2, QString()); }) << true
        << QStringList{"Pliés", "Tendus", "Tango"} << 0;
}

// Each edit changes the rows as it says, keeps the standby item where its row went, and marks
// the plan modified only when it changed something.
void tst_PlanSession::edits()
{
    QFETCH(int, standby);
    QFETCH(Edit, edit);
    QFETCH(bool, changed);
    TreeFixture tree;
    tree.add("Cours/lundi.m3u8", Three);
    Plan::Session session;
    QCOMPARE(session.open("Cours/lundi.m3u8", here()), QString());
    session.runner().setStandby(standby);
    const int revision = session.revision();
    QCOMPARE(edit(session), changed);
    QCOMPARE(session.modified(), changed);
    QTEST(labels(session), "labels");
    QTEST(session.runner().standby(), "standbyAfter");
    QVERIFY(session.revision() >= revision);
}

// Rows stay as they are while an item plays; labels and times may change.
void tst_PlanSession::noEditWhileAnItemPlays()
{
    TreeFixture tree;
    tree.add("Cours/lundi.m3u8", Three);
    Plan::Session session;
    QCOMPARE(session.open("Cours/lundi.m3u8", here()), QString());
    QCOMPARE(session.runner().go(), Plan::Runner::Action::Play);
    QVERIFY(!session.canRearrange());
    QVERIFY(!session.move(0, 1));
    QVERIFY(!session.remove(0));
    QVERIFY(!session.add(Plan::Item(), "Valses/Valse.wav"));
    QCOMPARE(session.count(), 3);
    QVERIFY(session.setTimes(0, 1000, 5000, 500));
    QCOMPARE(session.document().items[0].stopMs, 5000);
    QVERIFY(session.modified());
}

// Added with no plan open: a new plan of that one item, on standby; removed, no row is left
// and nothing is on standby.
void tst_PlanSession::addToNoPlan()
{
    TreeFixture tree;
    makeWav(tree, "Valses/Valse_90.wav");
    Plan::Session session;
    Plan::Item item;
    item.label = QStringLiteral("Pliés");
    QVERIFY(session.add(item, "Valses/Valse_90.wav"));
    QVERIFY(session.isOpen());
    QVERIFY(session.path().isEmpty());
    QCOMPARE(session.document().items[0].location, QByteArray("Valses/Valse_90.wav"));
    QCOMPARE(session.lengthMs(0), 1000);
    QCOMPARE(session.runner().standby(), 0);
    QCOMPARE(session.save().status, Plan::SaveStatus::NoPath);
    QVERIFY(session.remove(0));
    QCOMPARE(session.count(), 0);
    QCOMPARE(session.runner().standby(), -1);
    QVERIFY(session.modified());
}

void tst_PlanSession::save_data()
{
    QTest::addColumn<QByteArray>("meanwhile"); // the file's new bytes; null: removed
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<Plan::SaveStatus>("status");
    QTest::addColumn<QString>("message"); // its start
    QTest::addColumn<bool>("changedOnDisk");

    const QByteArray same = Three;
    const QByteArray theirs = Three + "#EXTINF:60,Révérence\n../Valses/Valse.wav\n";
    QTest::newRow("as it was opened")
        << same << false << false << false << Plan::SaveStatus::Saved << QString() << false;
    QTest::newRow("changed by another program")
        << theirs << false << false << false << Plan::SaveStatus::ChangedOnDisk
        << QStringLiteral("Le programme « Cours/lundi.m3u8 » n'est pas enregistré : il a changé "
                          "sur le disque")
        << true;
    QTest::newRow("changed, overwritten when asked")
        << theirs << false << false << true << Plan::SaveStatus::Saved << QString() << true;
    QTest::newRow("gone") << QByteArray() << false << false << false
                          << Plan::SaveStatus::ChangedOnDisk
                          << QStringLiteral("Le programme « Cours/lundi.m3u8 » n'est pas "
                                            "enregistré : il a changé sur le disque")
                          << true;
    QTest::newRow("unreadable: not called changed")
        << same << true << false << false << Plan::SaveStatus::Unreadable
        << QStringLiteral("Impossible d'ouvrir le programme « Cours/lundi.m3u8 » : ") << false;
    QTest::newRow("marked read-only")
        << same << false << true << false << Plan::SaveStatus::ReadOnly
        << QStringLiteral("Le programme « Cours/lundi.m3u8 » n'est "
                          "pas enregistré : le fichier est en "
                          "lecture seule.")
        << false;
    QTest::newRow("read-only, even told to overwrite")
        << theirs << false << true << true << Plan::SaveStatus::ReadOnly
        << QStringLiteral("Le programme « Cours/lundi.m3u8 » n'est pas enregistré : le fichier "
                          "est en lecture seule.")
        << true;
}

// A save to the plan's own file: written only while the file is what was opened (or when
// told to overwrite), never over a read-only file; otherwise the file stays as it is.
void tst_PlanSession::save()
{
    QFETCH(QByteArray, meanwhile);
    QFETCH(bool, unreadable);
    QFETCH(bool, readOnly);
    QFETCH(bool, overwrite);
    QFETCH(Plan::SaveStatus, status);
    QFETCH(QString, message);
    TreeFixture tree;
    makeWav(tree, "Valses/Valse.wav");
    tree.add("Cours/lundi.m3u8", Three);
    Plan::Session session;
    QCOMPARE(session.open("Cours/lundi.m3u8", here()), QString());
    QVERIFY(session.setName(QStringLiteral("Mardi")));
    if (meanwhile.isNull())
        tree.remove("Cours/lundi.m3u8");
    else if (meanwhile != Three)
        tree.add("Cours/lundi.m3u8", meanwhile);
    if (readOnly)
        QCOMPARE(::chmod("Cours/lundi.m3u8", 0444), 0);
    std::optional<UnreadableFile> locked;
    if (unreadable) {
        locked.emplace("Cours/lundi.m3u8");
        if (!locked->isUnreadable())
            QSKIP("The file still opens for reading here.");
    }
    QTEST(session.changedOnDisk(), "changedOnDisk");
    const Plan::SaveOutcome outcome = session.saveAs("Cours/lundi.m3u8", overwrite);
    QVERIFY2(outcome.message.startsWith(message), qPrintable(outcome.message));
    QCOMPARE(outcome.message.isEmpty(), message.isEmpty());
    QCOMPARE(outcome.status, status);
    QCOMPARE(session.modified(), !outcome.saved());
    locked.reset();
    if (outcome.saved()) {
        QVERIFY(tree.contents("Cours/lundi.m3u8").startsWith("#EXTM3U\n#PLAYLIST:Mardi\n"));
        QVERIFY(!session.changedOnDisk());
    } else if (!meanwhile.isNull()) {
        QCOMPARE(tree.contents("Cours/lundi.m3u8"), meanwhile);
    }
}

void tst_PlanSession::followsTheDefaultMarker_data()
{
    QTest::addColumn<QByteArray>("named"); // what the plan names, in Valses/
    QTest::addColumn<QByteArray>("variant"); // then marked as the default of Tango du soir
    QTest::addColumn<bool>("markedBeforeOpening"); // a plan saved before the marking
    QTest::addColumn<QByteArray>("file"); // the item's file afterwards

    QTest::newRow("a variant marked, the plan open")
        << QByteArray("Tango du soir_120.wav") << QByteArray("120") << false
        << QByteArray("Valses/Tango du soir_ 120.wav");
    QTest::newRow("a variant marked, the plan saved before")
        << QByteArray("Tango du soir_120.wav") << QByteArray("120") << true
        << QByteArray("Valses/Tango du soir_ 120.wav");
    QTest::newRow("the marked variant no longer the default")
        << QByteArray("Tango du soir_ 120.wav") << QByteArray("90") << false
        << QByteArray("Valses/Tango du soir_120.wav");
    QTest::newRow("the plain file marked") << QByteArray("Tango du soir.wav") << QByteArray()
                                           << true << QByteArray("Valses/Tango du soir_ .wav");
    QTest::newRow("the plain file no longer the default")
        << QByteArray("Tango du soir_ .wav") << QByteArray("120") << false
        << QByteArray("Valses/Tango du soir.wav");
}

// "Par défaut" renames the files of a music; an item still finds its variant, plays it, and
// the next save writes its name now.
void tst_PlanSession::followsTheDefaultMarker()
{
    QFETCH(QByteArray, named);
    QFETCH(QByteArray, variant);
    QFETCH(bool, markedBeforeOpening);
    QFETCH(QByteArray, file);
    TreeFixture tree;
    const QByteArrayList plain = {"Tango du soir.wav", "Tango du soir_120.wav",
                                  "Tango du soir_90.wav"};
    for (QByteArray name : plain) {
        // The named file is there as the plan names it, marked or not.
        if (Library::unmarkedName(named) == name)
            name = named;
        makeWav(tree, "Valses/" + name);
    }
    tree.add("Cours/lundi.m3u8", "#EXTM3U\n#EXTINF:60,Pliés\n../Valses/" + named + "\n");
    const auto mark = [&variant] {
        QByteArray v = variant;
        markDefault("Valses/", "Tango du soir", v);
    };
    if (markedBeforeOpening)
        mark();
    Plan::Session session;
    QCOMPARE(session.open("Cours/lundi.m3u8", here()), QString());
    if (!markedBeforeOpening)
        mark();
    QVERIFY2(session.checkPlayable(0), qPrintable(session.problem(0)));
    QCOMPARE(session.file(0), file);
    QCOMPARE(session.lengthMs(0), 1000);
    QVERIFY(!session.modified());
    QCOMPARE(session.save(true).status, Plan::SaveStatus::Saved);
    QCOMPARE(tree.contents("Cours/lundi.m3u8"), "#EXTM3U\n#EXTINF:60,Pliés\n../" + file + "\n");
}

QTEST_MAIN(tst_PlanSession)
#include "tst_plansession.moc"
