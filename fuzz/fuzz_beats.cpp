// SPDX-License-Identifier: GPL-3.0-or-later
// The beat file reader under arbitrary files: a file is refused with a reason and no grid, or
// read into beats that ascend within the music, numbered 1..12; written, it reads back as ours
// and, written again, no longer changes. The grid's queries and corrections hold on whatever was
// read.

#include "check.h"

#include "beats/beattext.h"
#include "beats/grid.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>

namespace {

void checkBeats(const Beats::Grid &g)
{
    double previous = -1;
    for (const Beats::Beat &b : g.beats()) {
        FUZZ_CHECK(b.time > previous);
        FUZZ_CHECK(b.inBar >= 1 && b.inBar <= Beats::MaxBeatsPerBar);
        previous = b.time;
    }
}

void checkQueries(const Beats::Grid &g, double t)
{
    const Beats::Count c = g.countAt(t);
    if (c.valid()) {
        FUZZ_CHECK(c.beat >= 1 && c.beat <= Beats::MaxBeatsPerBar);
        FUZZ_CHECK(c.bar >= 1);
    }
    if (const auto p = g.previousPhraseStart(t))
        FUZZ_CHECK(*p < t);
    if (const auto n = g.nextPhraseStart(t))
        FUZZ_CHECK(*n > t);
    if (const auto d = g.nearestDownbeat(t))
        FUZZ_CHECK(std::abs(*d - t) <= g.periodAt(t));
    FUZZ_CHECK(g.periodAt(t) >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Beats::ParsedBeats first = Beats::parseBeatText(bytes);
    if (!first.grid) {
        FUZZ_CHECK(!first.reason.isEmpty());
        return 0;
    }
    const Beats::Grid &g = *first.grid;
    FUZZ_CHECK(first.reason.isEmpty());
    checkBeats(g);
    for (const Beats::Beat &b : g.beats())
        FUZZ_CHECK(b.time >= 0 && b.time <= Beats::MaxSeconds);

    const QByteArray w1 = Beats::beatText(g);
    const Beats::ParsedBeats second = Beats::parseBeatText(w1);
    FUZZ_CHECK(second.grid && second.ours);
    FUZZ_CHECK(second.grid->size() <= g.size());
    FUZZ_CHECK(Beats::beatText(*second.grid) == w1);

    const double last = g.isEmpty() ? 0 : g.beats().last().time;
    for (const double t : {-1.0, 0.0, last / 3, last / 2, last, last + 0.001, last + 100})
        checkQueries(g, t);
    for (const Beats::Grid &c : {g.doubled(), g.halved(), g.withMetre(3), g.scaled(37)}) {
        checkBeats(c);
        checkQueries(c, last / 2);
    }
    return 0;
}
