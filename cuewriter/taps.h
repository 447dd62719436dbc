// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

// The positions at which Temps was pressed, per cue file of the variant that played, kept in
// memory for the run only: nothing is written until the captions are saved.
class TapStore
{
public:
    void add(const QByteArray &cuePath, int positionMs) { m_taps[cuePath].append(positionMs); }
    QList<int> taps(const QByteArray &cuePath) const { return m_taps.value(cuePath); }
    // Forgets the first count positions of a cue file, once they are saved in it.
    void forget(const QByteArray &cuePath, int count)
    {
        QList<int> &taps = m_taps[cuePath];
        taps.remove(0, qMin(count, int(taps.size())));
        if (taps.isEmpty())
            m_taps.remove(cuePath);
    }

private:
    QHash<QByteArray, QList<int>> m_taps;
};
