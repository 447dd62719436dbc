// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared_folder.h"

#include <app/window/unit1.h>
#include <browser/fichiers.h>
#include <browser/repertoires.h>
#include <fsworker/asker.h>
#include <toolkit/edit.h>

#include "stallfs.h"
#include "tablerow.h"
#include "virtualoutput.h"
#include "wavfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

using Toolkit::TTreeNode;

namespace {

// Drives the real window over a file system that can be slowed, and counts what each action costs.
// benchSharedFolder() writes a tree of small sound files, mounts it through StallFs, then for each
// delay and action builds a new window, brings it to the state the action needs and has measure()
// click and turn the loop until it is done. lsOf() lists the matching folder at the same delay,
// and both return a Took, so the figures can be set side by side. Calls are differences of the one
// counter in fs, so whatever else uses the mount meanwhile is counted too.
struct Took
{
    long calls = 0;
    double ms = 0;
    // Taken between ticks of a 20 ms probe, so a free loop shows about 20 here, not 0. lsOf()
    // leaves it at 0.
    double longestGapMs = 0;
};

TTreeNode *root(const QByteArray &name)
{
    for (int i = 0; i < Unit1::Repertoires->topLevelItemCount(); ++i)
        if (Toolkit::TTreeView::Text(Unit1::Repertoires->topLevelItem(i)) == name)
            return Unit1::Repertoires->topLevelItem(i);
    return nullptr;
}

// visualItemRect() is in the viewport's coordinates, so the click must go to the viewport and not
// to the tree itself.
void clickNode(TTreeNode *node)
{
    QTest::mouseClick(Unit1::Repertoires->viewport(), Qt::LeftButton, {},
                      Unit1::Repertoires->visualItemRect(node).center());
}

void clickMusic(const QByteArray &name)
{
    for (int i = 0; i < Unit1::Fichiers->Count(); ++i)
        if (Unit1::Fichiers->Items(i) == name)
            QTest::mouseClick(Unit1::Fichiers->viewport(), Qt::LeftButton, {},
                              Unit1::Fichiers->visualItemRect(Unit1::Fichiers->item(i)).center());
}

// act() by a click, then the loop turned until done(): what it cost.
Took measure(StallFs &fs, const std::function<void()> &act, const std::function<bool()> &done)
{
    Took took;
    QElapsedTimer since, clock;
    QTimer probe;
    probe.setInterval(20);
    // restart() returns the time since the last tick and begins the next gap: a loop blocked for
    // 300 ms gives one late tick of about 300.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        took.longestGapMs = std::max(took.longestGapMs, double(since.restart()));
    });
    const long before = fs.calls();
    since.start();
    probe.start();
    // Two probe periods of idle loop, so that the probe is already ticking when act() begins. They
    // are left out of took.ms, whose clock starts after them.
    QTest::qWait(40);
    clock.start();
    act();
    // The wait turns the event loop, without which neither the window's answers nor the probe
    // would run. An action not done after 30000 ms is given up, and that time is reported.
    while (!done() && clock.elapsed() < 30000)
        QTest::qWait(1);
    took.ms = double(clock.nsecsElapsed()) / 1e6;
    took.calls = fs.calls() - before;
    // If act() blocked the loop, its late tick comes only once the loop runs again, hence two more
    // periods. The last reading takes in a gap that is still open.
    QTest::qWait(40);
    took.longestGapMs = std::max(took.longestGapMs, double(since.elapsed()));
    return took;
}

// The folder is relative: ls inherits the current directory, which the caller has set to the
// mount. Waiting here does not turn the window's loop, and the time includes starting the process.
Took lsOf(StallFs &fs, const QByteArray &folder)
{
    Took took;
    const long before = fs.calls();
    QElapsedTimer clock;
    clock.start();
    QProcess ls;
    ls.start(QStringLiteral("ls"), {QStringLiteral("-l"), QFile::decodeName(folder)});
    ls.waitForFinished(60000);
    took.ms = double(clock.nsecsElapsed()) / 1e6;
    took.calls = fs.calls() - before;
    return took;
}

} // namespace

void benchSharedFolder()
{
    QTemporaryDir folder;
    const QByteArray top = QFile::encodeName(folder.path());
    const QByteArray source = top + "/share", mount = top + "/mnt";
    QDir().mkpath(QFile::decodeName(mount));
    // Takes a path below the source folder and makes its directory first: "Valses/tango.wav" is
    // cut at the last slash to "Valses". Each file is one second of mono at 8000 Hz, a ramp
    // repeating every 80 frames (100 Hz).
    const auto wav = [&](const QByteArray &path) {
        QDir().mkpath(QFile::decodeName(source + '/' + path.left(path.lastIndexOf('/'))));
        writeWav(source + '/' + path, WavSpec{8000, 8000, 1},
                 [](int64_t i, int) { return (i % 80) / 80.0 - 0.5; });
    };
    // Each of the 20 folders holds a folder of its own, so expanding Ecole shows entries that can
    // be expanded in turn.
    for (int i = 0; i < 20; ++i) {
        QDir().mkpath(
            QFile::decodeName(source + "/Ecole/Cours" + QByteArray::number(i) + "/Anciennes"));
        wav("Ecole/Cours" + QByteArray::number(i) + "/Valse.wav");
    }
    for (const char *path : {"Valses/valse.wav", "Valses/valse_lent.wav", "Valses/valse_vif.wav",
                             "Valses/tango.wav", "Tangos/milonga.wav", "Tangos/vals_lent.wav"})
        wav(path);
    StallFs fs(source, mount);
    if (!fs.isMounted()) {
        std::printf("shared folder: no test file system here (%s)\n", fs.whyNot().constData());
        tableRow("shared folder, D = 20 ms: expanding 20 sub-folders, time", Figure(), "ms",
                 "ls -l of the folder at D = 20 ms", Figure(), Aim::RatioAtMost, 3);
        return;
    }
    // Kept for the end: the process must leave the mount before fs is destroyed, since a file
    // system holding a current directory is busy and resists unmounting.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QFile::decodeName(mount));

    // names, lsFolders and the branches on `a` below share one order, 0 to 3. The first index of
    // at and ls follows delays.
    const char *names[] = {"expanding a folder of 20 sub-folders",
                           "choosing a piece with 3 variants", "F5 until the sound plays",
                           "another folder while a piece is chosen"};
    const QByteArray lsFolders[] = {"Ecole", "Valses", "Valses", "Tangos"};
    Took at[3][4], ls[3][4];
    const int delays[] = {0, 5, 20};
    for (int d = 0; d < 3; ++d) {
        for (int a = 0; a < 4; ++a) {
            Unit1::resetState();
            auto form = std::make_unique<TForm1>(std::make_unique<Audio::VirtualAudioOutput>());
            form->setWindowState(Qt::WindowNoState);
            form->resize(1100, 700);
            form->show();
            if (!QTest::qWaitForWindowExposed(form.get()))
                std::printf("shared folder: the window was not shown\n");
            const auto idle = [&] { return !form->disk()->isPending(); };
            // The actions build on each other: 0 starts from the bare tree, 1 needs Valses open, 2
            // and 3 also need valse chosen.
            if (a > 0) {
                clickNode(root("Valses"));
                while (!idle())
                    QTest::qWait(1);
            }
            if (a > 1)
                clickMusic("valse");
            // As a teacher takes a moment: what a choice reads ahead is read.
            for (long calls = -1; calls != fs.calls();) {
                calls = fs.calls();
                QTest::qWait(100);
            }
            // Slowed only now, so the set-up runs at full speed. It goes back to 0 before the
            // window is destroyed and the next one is built.
            fs.delay(delays[d]);
            if (a == 0) {
                TTreeNode *ecole = root("Ecole");
                const QRect r = Unit1::Repertoires->visualItemRect(ecole);
                // The expand button sits in the indentation to the left of the item's rectangle:
                // with a left edge at 20 and an indentation of 20, the click lands at x = 10.
                const QPoint button(r.left() - Unit1::Repertoires->indentation() / 2,
                                    r.center().y());
                at[d][a] = measure(
                    fs,
                    [&] {
                        QTest::mouseClick(Unit1::Repertoires->viewport(), Qt::LeftButton, {},
                                          button);
                    },
                    [&] { return idle() && form->Edit_repertoire->Text() == "Ecole/"; });
            } else if (a == 1) {
                at[d][a] = measure(
                    fs, [&] { clickMusic("valse"); },
                    [&] { return form->state().music == "valse"; });
            } else if (a == 2) {
                at[d][a] = measure(
                    fs, [&] { form->RemoteClick(form.get()); },
                    [&] { return form->state().playing; });
            } else {
                at[d][a] = measure(
                    fs, [&] { clickNode(root("Tangos")); },
                    [&] { return idle() && form->Edit_repertoire->Text() == "Tangos/"; });
            }
            ls[d][a] = lsOf(fs, lsFolders[a]);
            fs.delay(0);
            form.reset();
        }
    }
    QDir::setCurrent(previous);

    std::printf("\nshared folder: each call D ms late; calls, time until done, the window loop's "
                "longest gap; ls -l of the same folder\n");
    for (int a = 0; a < 4; ++a) {
        std::printf("  %s (ls -l %s)\n", names[a], lsFolders[a].constData());
        for (int d = 0; d < 3; ++d)
            std::printf("    D = %2d ms: %4ld calls %8.1f ms, gap %5.1f ms | ls -l: %4ld calls "
                        "%8.1f ms\n",
                        delays[d], at[d][a].calls, at[d][a].ms, at[d][a].longestGapMs,
                        ls[d][a].calls, ls[d][a].ms);
    }
    for (int a = 0; a < 4; ++a) {
        const QByteArray row = QByteArray("shared folder, D = 20 ms: ") + names[a] + ", time";
        // Choosing a piece gets no row for its time, only the one for its gap. Index 2 is D = 20
        // ms, index 0 is D = 0.
        if (a != 1)
            tableRow(row.constData(), single(at[2][a].ms, true), "ms",
                     "ls -l of the folder at D = 20 ms", single(ls[2][a].ms, true),
                     Aim::RatioAtMost, 3);
        const QByteArray gap =
            QByteArray("shared folder, D = 20 ms: ") + names[a] + ", longest gap of the loop";
        tableRow(gap.constData(), single(at[2][a].longestGapMs, true), "ms", "the same at D = 0",
                 single(at[0][a].longestGapMs, true), Aim::ValueAtMost, 100);
    }
}
