// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <audio/streamformat.h>
#include <countin/countin.h>

#include <QByteArray>
#include <QObject>
#include <QThreadPool>

class BeatWatch;
class TForm1;

// The words of the next count-in made ahead, in the background, so that Ctrl+F5 finds them
// made: when a piece with a grid is chosen or the live tempo changes, and at each start, stop or
// jump, for the count-in a GO from the start point would play then. The WAV's format is read
// there too, never on the window's thread. A GO that comes before its words are made renders
// the missing ones itself, as before (CountIn::render waits for the word under way rather than
// making it twice).
class CountInAhead : public QObject
{
    Q_OBJECT
public:
    CountInAhead(TForm1 &form, const BeatWatch &beats);
    // Waits for the word under way (a few milliseconds).
    ~CountInAhead() override;

    // The count-in asked for last, for its WAV (empty when none was).
    CountIn::Request asked() const { return m_asked; }
    QByteArray askedFor() const { return m_askedFor; }
    // The count-in asked for last has its words made.
    bool idle() const { return m_pool.activeThreadCount() == 0; }

Q_SIGNALS:
    // The words of a count-in were made in the background.
    void prepared();

private:
    void follow();
    void prepareFor(const QByteArray &wav, const Audio::StreamFormat &format, int lengthMs);

    TForm1 &m_form;
    const BeatWatch &m_beats;
    QThreadPool m_pool;
    // The WAV whose format and length were read, and them.
    QByteArray m_readFor;
    Audio::StreamFormat m_format;
    int m_lengthMs = 0;
    QByteArray m_askedFor;
    CountIn::Request m_asked;
};
