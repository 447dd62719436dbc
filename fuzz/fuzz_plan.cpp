// SPDX-License-Identifier: GPL-3.0-or-later
// The plan reader under arbitrary files: a file is refused with nothing read, or read into a
// plan whose writing reads back as the same files, kept lines and settings; written a second
// time it no longer changes.

#include "check.h"

#include "plan/planfile.h"

#include <QByteArray>

#include <cstdint>

// Sends one input through a chain of reads and writes: the bytes give d1, its written form w1
// gives d2, and the written form of d2, w2, is read and written once more. Each stage is held
// against the one before it, so a failed check shows which step lost something. The first round
// compares parsed fields, the last one only bytes. An input refused at the first read ends the run
// there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Plan::ReadResult first = Plan::read(bytes);
    if (!first.error.isEmpty()) {
        // Comparing with a default-built document catches a reader that fails halfway and hands
        // back the items it had gathered so far.
        FUZZ_CHECK(first.document == Plan::Document());
        FUZZ_CHECK(first.warnings.isEmpty());
        return 0;
    }
    const Plan::Document &d1 = first.document;
    for (const Plan::Item &item : d1.items) {
        FUZZ_CHECK(!item.location.isEmpty());
        FUZZ_CHECK(!item.location.contains('\0'));
        FUZZ_CHECK(item.startMs >= 0 && item.startMs <= Plan::MaximumTimeMs);
        // A stop of -1 passes whatever the start is; any other stop must lie strictly after it, so
        // start 500 with stop 500 fails.
        FUZZ_CHECK(item.stopMs == -1
                   || (item.stopMs > item.startMs && item.stopMs <= Plan::MaximumTimeMs));
        FUZZ_CHECK(item.fadeMs >= -1 && item.fadeMs <= Plan::MaximumFadeMs);
        FUZZ_CHECK(item.tempo == 0
                   || (item.tempo >= Plan::MinimumTempo && item.tempo <= Plan::MaximumTempo));
        FUZZ_CHECK(item.countInBeats >= 0 && item.countInBeats <= Plan::MaximumCountInBeats);
        // With repeatFrom at 0 the other two repeat fields are not checked. Otherwise a repeat
        // from 3 to 3 passes and one from 3 to 2 fails.
        FUZZ_CHECK(item.repeatFrom == 0
                   || (item.repeatFrom >= 1 && item.repeatTo >= item.repeatFrom
                       && item.repeatTimes >= 0 && item.repeatTimes <= Plan::MaximumRepeatTimes));
        FUZZ_CHECK(item.followMs >= -1 && item.followMs <= Plan::MaximumWaitMs);
        FUZZ_CHECK(item.preWaitMs >= 0 && item.preWaitMs <= Plan::MaximumWaitMs);
        FUZZ_CHECK(item.gainDb >= Plan::MinimumGainDb && item.gainDb <= Plan::MaximumGainDb);
    }

    const QByteArray w1 = Plan::write(d1);
    const Plan::ReadResult second = Plan::read(w1);
    FUZZ_CHECK(second.error.isEmpty());
    const Plan::Document &d2 = second.document;
    // The sizes must agree before the loop, which indexes the items of d2 by the count of d1.
    FUZZ_CHECK(d2.items.size() == d1.items.size());
    // startMs, stopMs and fadeMs are not compared here, because a written time is rounded and may
    // differ from the one first read.
    for (qsizetype i = 0; i < d1.items.size(); ++i) {
        FUZZ_CHECK(d2.items[i].location == d1.items[i].location);
        FUZZ_CHECK(d2.items[i].otherLines == d1.items[i].otherLines);
        FUZZ_CHECK(d2.items[i].lengthS == d1.items[i].lengthS);
        FUZZ_CHECK(d2.items[i].tempo == d1.items[i].tempo);
        FUZZ_CHECK(d2.items[i].countInBeats == d1.items[i].countInBeats);
        FUZZ_CHECK(d2.items[i].repeatFrom == d1.items[i].repeatFrom);
        FUZZ_CHECK(d2.items[i].repeatTo == d1.items[i].repeatTo);
        FUZZ_CHECK(d2.items[i].repeatTimes == d1.items[i].repeatTimes);
        FUZZ_CHECK(d2.items[i].followMs == d1.items[i].followMs);
        FUZZ_CHECK(d2.items[i].preWaitMs == d1.items[i].preWaitMs);
        FUZZ_CHECK(d2.items[i].gainDb == d1.items[i].gainDb);
    }
    FUZZ_CHECK(d2.headerLines == d1.headerLines);
    FUZZ_CHECK(d2.trailingLines == d1.trailingLines);
    FUZZ_CHECK(d2.levelsMatched == d1.levelsMatched && d2.targetLufs == d1.targetLufs);

    // Times are rounded to the tenth once; a stop that meets its start then is dropped once.
    const QByteArray w2 = Plan::write(d2);
    const Plan::ReadResult third = Plan::read(w2);
    FUZZ_CHECK(third.error.isEmpty());
    // The fixed point is asked of w2, not of w1, since the first round may still change times.
    FUZZ_CHECK(Plan::write(third.document) == w2);
    return 0;
}
