// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <beats/analyser.h>
#include <beats/grid.h>

#include <QByteArray>
#include <QObject>

class TForm1;
namespace FsWorker {
class Asker;
struct Answer;
} // namespace FsWorker

// The beat grid of the chosen variant: looked up in its beat file when it is chosen, or found
// by the analyser in the background (the window never waits for either: the beat file and the
// WAV's length are read by the window's disk worker). A beat file that is not used, a pulse not
// found or a file that could not be written is told once as a notice.
class BeatWatch : public QObject
{
    Q_OBJECT
public:
    explicit BeatWatch(TForm1 &form);

    // The chosen variant's WAV file (empty when none is chosen) and its grid (empty while it is
    // being found, or when it has no pulse).
    QByteArray wav() const { return m_wav; }
    const Beats::Grid &grid() const { return m_grid; }
    // The chosen variant's length in ms, as its WAV's header gives it when it is chosen; -1
    // while it is read, or when it cannot be played.
    int lengthMs() const { return m_lengthMs; }
    // Whether the search for the chosen variant's beats is under way (its beat file still read,
    // or the analyser at work).
    bool searching() const { return m_searching; }
    // The chosen variant's grid made grid, and written as its beat file; the French reason it
    // is kept for this run only, or an empty text.
    QString correct(const Beats::Grid &grid);
    // Finds the beats of a WAV file that is not chosen (an import), written beside it.
    void analyseAlso(const QByteArray &wav);

    Beats::Analyser analyser;

Q_SIGNALS:
    void gridChanged();
    void notice(const QString &text);

private:
    void follow();
    void looked(const QByteArray &wav, const FsWorker::Answer &read);
    void lookUpImported();
    void found(const QByteArray &wav, const Beats::Analysis &analysis, const QString &failure);
    void use(const Beats::Grid &grid);

    TForm1 &m_form;
    FsWorker::Asker *m_disk; // the chosen variant's files
    FsWorker::Asker *m_imports; // the imported musics' beat files, one after the other
    QByteArrayList m_imported; // still to look at, the one asked first
    QByteArray m_wav;
    Beats::Grid m_grid;
    int m_lengthMs = -1;
    bool m_searching = false;
};
