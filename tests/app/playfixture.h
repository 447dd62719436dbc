// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A window over a small music library that plays through a virtual audio output whose clock
// the test moves, with the timer stopped so that every tick is the test's.

#include <app/assembly.h>
#include <app/window/unit1.h>
#include <audio/mediaplayer.h>
#include <cues/cuecursor.h>
#include <toolkit/edit.h>
#include <toolkit/label.h>
#include <toolkit/progressbar.h>

#include <fixture.h>
#include <virtualoutput.h>
#include <wavfile.h>

#include <QTest>
#include <QTimer>

#include <memory>

class PlayFixture
{
public:
    // files: paths of the tree; every ".wav" path becomes a mono 8 kHz file of lengthMs.
    PlayFixture(const QByteArrayList &files, int lengthMs,
                const QList<QPair<QByteArray, QByteArray>> &texts = {})
        : tree(QByteArrayList())
    {
        Unit1::resetState();
        resetCueCursor();
        for (const QByteArray &f : files) {
            if (f.endsWith(".wav"))
                makeWav(f, lengthMs);
            else
                tree.add(f);
        }
        for (const auto &t : texts)
            tree.add(t.first, t.second);
        auto virtualOutput = std::make_unique<Audio::VirtualAudioOutput>();
        output = virtualOutput.get();
        form = std::make_unique<TForm1>(std::move(virtualOutput));
        parts = assembleWindow(*form);
        form->Timer->stop();
        form->setWindowState(Qt::WindowNoState);
        form->resize(1100, 700);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // A 1000-pixel bar makes pixels and tenths of a percent the same.
        form->ProgressBar->resize(1000, form->ProgressBar->height());
    }

    void makeWav(const QByteArray &path, int lengthMs)
    {
        tree.add(path);
        WavSpec spec;
        spec.rate = 8000;
        spec.channels = 1;
        spec.frames = lengthMs * 8;
        QVERIFY(writeWav(path, spec, [](int64_t i, int) { return (i % 80) / 80.0 - 0.5; }));
    }

    void choose(const QByteArray &folder, const QByteArray &music)
    {
        form->Edit_repertoire->setText(folder);
        form->Edit_fichiers->setText(music);
    }

    // Moves the audio clock on by ms and runs one tick.
    void tick(int ms = 100)
    {
        output->advance(qint64(ms) * 1000);
        form->TimerTimer(form->Timer);
    }

    TreeFixture tree;
    std::unique_ptr<TForm1> form;
    WindowParts parts; // owned by the window
    Audio::VirtualAudioOutput *output = nullptr;
};
