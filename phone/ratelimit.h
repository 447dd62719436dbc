// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

#include <QHash>
#include <QMutex>
#include <QString>

namespace Phone {

// Requests per address: a bucket of a few that refills at a steady rate, so that a page that
// loads its files passes and a flood is refused.
class RateLimit
{
public:
    explicit RateLimit(Clock clock = steadyClock(), double perSecond = 10, double burst = 40);
    bool admit(const QString &address);

private:
    struct Bucket
    {
        double tokens = 0;
        qint64 atMs = 0;
    };
    Clock m_clock;
    double m_perSecond;
    double m_burst;
    QMutex m_mutex;
    QHash<QString, Bucket> m_buckets;
};

} // namespace Phone
