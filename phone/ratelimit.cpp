// SPDX-License-Identifier: GPL-3.0-or-later
#include "ratelimit.h"

#include <algorithm>

namespace Phone {

namespace {
// Keeps a token bucket for each address and takes one token for each request admitted. Buckets
// refill only when they are looked at, from the time passed since the last look.
constexpr int MaxAddresses = 4096;
}

RateLimit::RateLimit(Clock clock, double perSecond, double burst)
    : m_clock(std::move(clock))
    , m_perSecond(perSecond)
    , m_burst(burst)
{
}

bool RateLimit::admit(const QString &address)
{
    const QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock();
    if (m_buckets.size() >= MaxAddresses && !m_buckets.contains(address)) {
        // Full buckets tell nothing: forget them rather than grow.
        for (auto it = m_buckets.begin(); it != m_buckets.end();) {
            // A bucket that would be full by now equals a new one, so forgetting it gives the
            // address nothing.
            const double refilled = it->tokens + (now - it->atMs) * m_perSecond / 1000;
            it = refilled >= m_burst ? m_buckets.erase(it) : std::next(it);
        }
    }
    auto it = m_buckets.find(address);
    if (it == m_buckets.end())
        it = m_buckets.insert(address, {m_burst, now});
    // At 10 tokens a second, 250 ms add 2.5, but never beyond the burst. The fraction is kept.
    it->tokens = std::min(m_burst, it->tokens + (now - it->atMs) * m_perSecond / 1000);
    it->atMs = now;
    if (it->tokens < 1)
        return false;
    it->tokens -= 1;
    return true;
}

} // namespace Phone
