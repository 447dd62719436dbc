// SPDX-License-Identifier: GPL-3.0-or-later
#include "shutdown.h"

#include "sinkoutput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <vector>

namespace Audio {

namespace {

// Keeps a list of the live outputs, without owning them, so that shutdownAudio() can close them
// all and then process events for a set time.
std::vector<SinkAudioOutput *> &outputs()
{
    static std::vector<SinkAudioOutput *> list;
    return list;
}

} // namespace

void registerOutput(SinkAudioOutput *output)
{
    outputs().push_back(output);
}

void unregisterOutput(SinkAudioOutput *output)
{
    auto &list = outputs();
    list.erase(std::remove(list.begin(), list.end(), output), list.end());
}

void shutdownAudio(int settleMs)
{
    // No Qt events run during this walk, so none can delete an output and change the list under
    // it.
    for (SinkAudioOutput *output : outputs())
        output->dropSink();
    const QDeadlineTimer deadline(settleMs);
    while (!deadline.hasExpired()) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(deadline.remainingTime()));
        // processEvents() returns once nothing is pending; the pause keeps the loop from spinning.
        QThread::msleep(5);
    }
}

} // namespace Audio
