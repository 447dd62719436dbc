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
    void clear(const QByteArray &cuePath) { m_taps.remove(cuePath); }
    void clearAll() { m_taps.clear(); }

private:
    QHash<QByteArray, QList<int>> m_taps;
};
