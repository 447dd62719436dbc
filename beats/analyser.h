// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tracker.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace Beats {

// Finds beat grids in the background, one music at a time on a thread of its own at a lower
// priority (nice 10), so that neither the window nor the sound ever waits for it.
//
// The window, when a piece is chosen, imported or rendered:
//
//   const Beats::BeatLookup found = Beats::lookUpBeats(wav);
//   if (!found.notice.isEmpty()) showNotice(found.notice);
//   if (found.analyse) analyser->request(wav, found.mayWrite);
//   else useGrid(found.grid);       // empty: "pas de pulsation trouvée", no counter
//
// and on finished(wav, analysis, failure): if wav is still the piece, use analysis.grid (empty
// with analysis.reason when there is none); a failure to write the beat file comes as its own
// French sentence in failure, to be shown as a notice. With write, the outcome is written as
// the beat file (a grid, or a file without beats that says none was found), unless the WAV
// file changed during the search (looked for once more, then given up unwritten).
class Analyser : public QObject
{
    Q_OBJECT

public:
    explicit Analyser(QObject *parent = nullptr);
    // Cancels what is queued or running and waits for the running search to stop (within the
    // reading of one block).
    ~Analyser() override;

    // Queues wav; a wav already queued or being searched is not queued twice.
    void request(const QByteArray &wav, bool write);
    // Drops wav's search: queued, it never runs; running, it stops and reports nothing.
    void cancel(const QByteArray &wav);
    void cancelAll();
    // Whether a search is queued or running.
    bool isBusy() const { return !m_pending.isEmpty(); }
    // Waits until no search is queued or running, at most msecs; whether it got there. For
    // tests and the benchmark: the window never waits.
    bool waitForDone(int msecs);

signals:
    // On the thread the analyser lives in; never for a cancelled search.
    void finished(const QByteArray &wav, const Beats::Analysis &analysis, const QString &failure);

private:
    void done(const QByteArray &wav, const std::shared_ptr<std::atomic<bool>> &flag,
              const Analysis &analysis, const QString &failure);

    QThreadPool m_pool;
    QHash<QByteArray, std::shared_ptr<std::atomic<bool>>> m_pending;
};

} // namespace Beats

Q_DECLARE_METATYPE(Beats::Analysis)
