// SPDX-License-Identifier: GPL-3.0-or-later
#include "beatwatch.h"

#include <app/window/unit1.h>
#include <beats/beatfile.h>
#include <library/naming.h>

BeatWatch::BeatWatch(TForm1 &form)
    : QObject(&form)
    , m_form(form)
{
    connect(&form, &TForm1::Changed, this, &BeatWatch::follow);
    connect(&analyser, &Beats::Analyser::finished, this, &BeatWatch::found);
}

void BeatWatch::follow()
{
    const WindowState now = m_form.state();
    const QByteArray wav = now.music.isEmpty()
        ? QByteArray()
        : Library::wavFileName(now.folder, now.music, now.variant);
    if (wav == m_wav)
        return;
    m_wav = wav;
    m_searching = false;
    use({});
    if (wav.isEmpty())
        return;
    const Beats::BeatLookup lookup = Beats::lookUpBeats(wav);
    if (!lookup.notice.isEmpty())
        Q_EMIT notice(lookup.notice);
    if (lookup.analyse) {
        m_searching = true;
        analyser.request(wav, lookup.mayWrite);
        return;
    }
    if (lookup.grid.isEmpty())
        Q_EMIT notice(Beats::noPulseReason());
    use(lookup.grid);
}

void BeatWatch::found(const QByteArray &wav, const Beats::Analysis &analysis,
                      const QString &failure)
{
    if (!failure.isEmpty())
        Q_EMIT notice(failure);
    if (wav != m_wav)
        return;
    m_searching = false;
    if (analysis.grid.isEmpty() && analysis.outcome != Beats::Analysis::Cancelled)
        Q_EMIT notice(analysis.reason.isEmpty() ? Beats::noPulseReason() : analysis.reason);
    use(analysis.grid);
}

void BeatWatch::use(const Beats::Grid &grid)
{
    m_grid = grid;
    Q_EMIT gridChanged();
}

QString BeatWatch::correct(const Beats::Grid &grid)
{
    if (m_wav.isEmpty())
        return {};
    use(grid);
    return Beats::writeBeats(m_wav, grid);
}

void BeatWatch::analyseAlso(const QByteArray &wav)
{
    const Beats::BeatLookup lookup = Beats::lookUpBeats(wav);
    if (lookup.analyse && lookup.mayWrite)
        analyser.request(wav, true);
}
