// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mpris/playerstate.h>

#include <QStringList>

// The window's paths as a test sees them: each request that reached it, in order ("play",
// "stop", "seek 3000000", "raise", "quit"); a seek moves the position it reports.
struct RecordingControls : Mpris::Controls
{
    QStringList calls;
    bool isBusy = false;
    int64_t position = 0;

    bool busy() const override { return isBusy; }
    void play() override { calls << QStringLiteral("play"); }
    void stop() override { calls << QStringLiteral("stop"); }
    void seek(int64_t positionUs) override
    {
        calls << QStringLiteral("seek %1").arg(positionUs);
        position = positionUs;
    }
    int64_t positionUs() const override { return position; }
    void raise() override { calls << QStringLiteral("raise"); }
    void quit() override { calls << QStringLiteral("quit"); }
    void setRate(double rate) override { calls << QStringLiteral("rate %1").arg(rate); }
};
