// SPDX-License-Identifier: GPL-3.0-or-later
#include "countinahead.h"

#include "beatwatch.h"
#include "countedstart.h"
#include "leadin.h"
#include <app/window/unit1.h>
#include <audio/wavdecoder.h>

CountInAhead::CountInAhead(TForm1 &form, const BeatWatch &beats)
    : QObject(&form)
    , m_form(form)
    , m_beats(beats)
{
    // One at a time: a tempo key held down asks again and again, and only the last one counts.
    m_pool.setMaxThreadCount(1);
    connect(&beats, &BeatWatch::gridChanged, this, &CountInAhead::follow);
    connect(&form, &TForm1::TempoChanged, this, &CountInAhead::follow);
    connect(&form, &TForm1::Changed, this, &CountInAhead::follow);
    connect(&form, &TForm1::Seeked, this, &CountInAhead::follow);
}

CountInAhead::~CountInAhead()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void CountInAhead::follow()
{
    const QByteArray wav = m_beats.wav();
    if (wav.isEmpty() || m_beats.grid().isEmpty() || CountedStart::voice() != CountIn::Voice::Words)
        return;
    if (wav == m_readFor) {
        prepareFor(wav, m_format, m_lengthMs);
        return;
    }
    // The file's format and length (for where "Début" stands in it) read on the pool's thread;
    // the count-in is then worked out here, where the start point is.
    m_pool.clear();
    m_pool.start([this, wav] {
        Audio::WavDecoder decoder;
        try {
            decoder.open(wav);
        } catch (const Audio::OpenFailure &) {
            return; // Ctrl+F5 tells why
        }
        const Audio::StreamFormat format = decoder.format();
        const int lengthMs = decoder.lengthMs();
        QMetaObject::invokeMethod(
            this, [this, wav, format, lengthMs] { prepareFor(wav, format, lengthMs); },
            Qt::QueuedConnection);
    });
}

void CountInAhead::prepareFor(const QByteArray &wav, const Audio::StreamFormat &format,
                              int lengthMs)
{
    const Beats::Grid &grid = m_beats.grid();
    if (wav != m_beats.wav() || grid.isEmpty())
        return;
    m_readFor = wav;
    m_format = format;
    m_lengthMs = lengthMs;
    // As CountedStart asks it from the start point.
    const double start = Counts::countedStart(grid, m_form.startAt(lengthMs) / 1000.0);
    CountIn::Request request;
    request.beats = CountedStart::Beats;
    request.periodS = Counts::countInPeriod(grid, start, m_form.state().tempo);
    request.rate = format.rate;
    request.channels = format.channels;
    request.voice = CountIn::Voice::Words;
    if (wav == m_askedFor && request.periodS == m_asked.periodS && request.rate == m_asked.rate
        && request.channels == m_asked.channels)
        return;
    m_askedFor = wav;
    m_asked = request;
    m_pool.clear();
    m_pool.start([this, request] {
        // A failure (no voice) is Ctrl+F5's to tell.
        if (CountIn::prepare(request).isEmpty())
            Q_EMIT prepared();
    });
}
