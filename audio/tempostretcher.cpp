// SPDX-License-Identifier: GPL-3.0-or-later
#include "tempostretcher.h"

#include "tempo.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>

namespace Audio {

namespace {

using RubberBand::RubberBandStretcher;

// The engine's ratio is output length over input length, so it is the tempo turned upside down:
// 125 gives 100 / 125 = 0.8, 75 gives 1.333. The clamp also keeps a tempo of 0 from dividing by
// zero.
double timeRatio(int tempo)
{
    return double(NormalTempo) / double(std::clamp(tempo, MinTempo, MaxTempo));
}

RubberBandStretcher::Options options(int channels)
{
    RubberBandStretcher::Options o = RubberBandStretcher::OptionProcessRealTime
        | RubberBandStretcher::OptionEngineFiner | RubberBandStretcher::OptionWindowShort
        | RubberBandStretcher::OptionThreadingNever;
    // A stereo image stays where it was; other layouts are channels of their own.
    if (channels == 2)
        o |= RubberBandStretcher::OptionChannelsTogether;
    return o;
}

} // namespace

TempoStretcher::TempoStretcher(int rate, int channels)
    : m_engine(std::make_unique<RubberBandStretcher>(size_t(rate), size_t(channels),
                                                     options(channels), 1.0, 1.0))
{
    // Lets the engine size its buffers now for the largest block, before any audio is processed.
    m_engine->setMaxProcessSize(Block);
}

TempoStretcher::~TempoStretcher() = default;

void TempoStretcher::restart(int tempo)
{
    // reset() drops the buffered sound but keeps the old ratio, so the new one has to be set as
    // well.
    m_engine->reset();
    m_engine->setTimeRatio(timeRatio(tempo));
}

void TempoStretcher::setTempo(int tempo)
{
    m_engine->setTimeRatio(timeRatio(tempo));
}

int64_t TempoStretcher::startPad() const
{
    return int64_t(m_engine->getPreferredStartPad());
}

int64_t TempoStretcher::startDelay() const
{
    return int64_t(m_engine->getStartDelay());
}

int64_t TempoStretcher::wanted() const
{
    // The engine may ask for more than one process() call may carry; the caller then feeds it in
    // several rounds.
    return std::min<int64_t>(int64_t(m_engine->getSamplesRequired()), Block);
}

void TempoStretcher::process(const float *const *in, int64_t frames)
{
    // The last argument says that more input may follow: the engine is never told of an end.
    m_engine->process(in, size_t(frames), false);
}

int64_t TempoStretcher::available() const
{
    // The engine can answer -1 for a finished stream; callers get 0 instead.
    return std::max(m_engine->available(), 0);
}

int64_t TempoStretcher::retrieve(float *const *out, int64_t frames)
{
    return int64_t(m_engine->retrieve(out, size_t(frames)));
}

} // namespace Audio
