// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failure.h"
#include "measurement.h"

#include <QByteArray>

#include <atomic>

namespace Loudness {

// What is known of a music's loudness after loudnessOf().
struct Outcome
{
    Measurement measurement; // meaningful when failure.ok()
    bool fromSavedFile = false; // read from NAME.loudness rather than measured now
    Failure failure; // why there is no measurement (Cancelled: nothing to tell)
    Failure saveFailure; // measured, but not kept beside the music (it is measured next time)
};

// The loudness of wav: the saved one when it is fresh (savedfile.h), else measured now
// (measure.h) and saved beside the music. A music that changed while it was measured is not
// saved. Blocks for as long as the measurement takes: call it off the window's thread (see
// analyser.h), or from a test.
Outcome loudnessOf(const QByteArray &wav, const std::atomic<bool> &cancel);

} // namespace Loudness
