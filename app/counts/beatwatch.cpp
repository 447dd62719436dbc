// SPDX-License-Identifier: GPL-3.0-or-later
#include "beatwatch.h"

#include <app/window/unit1.h>
#include <beats/beatfile.h>
#include <fsworker/asker.h>
#include <library/naming.h>

// Keeps the grid of the chosen variant in step with the window. A change of WAV clears the grid
// and asks the disk; the answer either supplies a grid or hands the file to the analyser, whose
// result comes back through found(). m_wav is the key by which late results are recognised.
// Imports wait in their own queue with their own asker, but share the analyser.
BeatWatch::BeatWatch(TForm1 &form)
    : QObject(&form)
    , m_form(form)
    , m_disk(new FsWorker::Asker(*form.disk(), this))
    , m_imports(new FsWorker::Asker(*form.disk(), this))
{
    connect(&form, &TForm1::Changed, this, &BeatWatch::follow);
    // A share that does not answer: no grid for now, and the notice says why.
    connect(m_disk, &FsWorker::Asker::failed, this, [this](const QString &message) {
        m_searching = false;
        Q_EMIT notice(message);
    });
    connect(m_imports, &FsWorker::Asker::failed, this, [this] {
        // A failed file leaves the queue too, or the imports behind it would never be looked at.
        m_imported.removeFirst();
        lookUpImported();
    });
    connect(&analyser, &Beats::Analyser::finished, this, &BeatWatch::found);
}

void BeatWatch::follow()
{
    const WindowState now = m_form.state();
    const QByteArray wav = now.music.isEmpty()
        ? QByteArray()
        : Library::wavFileName(now.folder, now.music, now.variant);
    // The form may signal a change that leaves the WAV the same; returning here keeps the grid,
    // even a corrected one.
    if (wav == m_wav)
        return;
    m_wav = wav;
    m_searching = false;
    m_lengthMs = -1;
    use({});
    if (wav.isEmpty()) {
        m_disk->cancel();
        return;
    }
    FsWorker::Action read;
    read.beats = wav;
    read.wav = wav;
    m_searching = true;
    m_disk->ask(read, [this, wav](const FsWorker::Answer &answer) { looked(wav, answer); });
}

void BeatWatch::looked(const QByteArray &wav, const FsWorker::Answer &read)
{
    // The choice may have moved on while the disk was read.
    if (wav != m_wav || !read.beats)
        return;
    m_searching = false;
    m_lengthMs = read.header ? read.header->lengthMs : -1;
    const Beats::BeatLookup &lookup = *read.beats;
    if (!lookup.notice.isEmpty())
        Q_EMIT notice(lookup.notice);
    if (lookup.analyse) {
        // Still searching: found() ends it.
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
    // Told before the check on m_wav, so a failure is also reported for an import or a variant
    // left since.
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
    // Set before writing, so the correction holds for this run even when the write fails.
    use(grid);
    return Beats::writeBeats(m_wav, grid);
}

void BeatWatch::analyseAlso(const QByteArray &wav)
{
    m_imported.append(wav);
    // Only the first entry starts the chain; later ones are reached when the answer or failure
    // before them calls lookUpImported() again.
    if (m_imported.size() == 1)
        lookUpImported();
}

void BeatWatch::lookUpImported()
{
    if (m_imported.isEmpty())
        return;
    FsWorker::Action read;
    read.beats = m_imported.first();
    m_imports->ask(read, [this](const FsWorker::Answer &answer) {
        const QByteArray wav = m_imported.takeFirst();
        // Without a file to write, the analysis would be lost: found() drops grids of WAVs that
        // are not chosen.
        if (answer.beats && answer.beats->analyse && answer.beats->mayWrite)
            analyser.request(wav, true);
        lookUpImported();
    });
}
