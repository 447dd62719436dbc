// SPDX-License-Identifier: GPL-3.0-or-later
#include "pairing.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>

namespace Phone {

namespace {

// Trades a one-time secret for a session token, and keeps the sessions and the failed attempts in
// memory under one mutex. A right secret is replaced at once, room is made among the sessions, and
// the new one is stored under the hash of its token. Later requests find it by that hash, which
// also renews it; idle sessions are dropped as calls come in, with no timer.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    auto *words = reinterpret_cast<quint32 *>(bytes.data());
    // Fills whole 32-bit words only, so count must be a multiple of four: 16 bytes are four words,
    // 32 are eight.
    QRandomGenerator::system()->fillRange(words, count / int(sizeof(quint32)));
    return bytes;
}

// Compares in a time that does not depend on where the first difference is.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Gathers the differing bits of every pair: 'a' against 'c' leaves 2, and no later byte can
    // clear it.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

QByteArray keyOf(const QByteArray &token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256);
}

QString kindOf(const QByteArray &userAgent)
{
    // An iPad counts as an iPhone too. The match is case-sensitive.
    if (userAgent.contains("iPhone") || userAgent.contains("iPad"))
        return QStringLiteral("iPhone");
    if (userAgent.contains("Android"))
        return QStringLiteral("Android");
    return QString();
}

} // namespace

Pairing::Pairing(Clock clock, Rules rules)
    : m_clock(std::move(clock))
    , m_rules(rules)
{
    newSecret();
}

// Except in the constructor, the caller holds m_mutex; it is not recursive, so locking here would
// deadlock.
void Pairing::newSecret()
{
    m_secret = randomBytes(16).toHex();
}

QString Pairing::secret() const
{
    const QMutexLocker lock(&m_mutex);
    return QString::fromLatin1(m_secret);
}

Pairing::Result Pairing::pair(const QString &address, const QByteArray &attempt,
                              const QByteArray &userAgent, QByteArray *token)
{
    const QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock();
    if (m_attempts.size() >= m_rules.maxAddressesTracked && !m_attempts.contains(address)) {
        // Forgets the addresses that are not locked out rather than growing without end.
        for (auto it = m_attempts.begin(); it != m_attempts.end();)
            it = it->lockedUntilMs > now ? std::next(it) : m_attempts.erase(it);
    }
    // An address not seen before gets an entry with no failures and no lock.
    Attempts &tries = m_attempts[address];
    if (tries.lockedUntilMs > now)
        return Result::LockedOut;
    if (!sameBytes(attempt, m_secret)) {
        if (++tries.failures >= m_rules.failuresBeforeLockout) {
            // The count starts afresh after the lockout. With the default rules the fifth failure
            // at 100000 ms locks the address until 160000, and from that moment it has five tries
            // again.
            tries.failures = 0;
            tries.lockedUntilMs = now + m_rules.lockoutMs;
        }
        return Result::Refused;
    }
    // This ends the life of the reference tries; nothing below may use it.
    m_attempts.remove(address);
    newSecret();
    // Idle sessions go first, so that they do not cost a live phone its place.
    dropIdle(now);
    while (m_sessions.size() >= m_rules.maxSessions) {
        // The phone heard from least recently makes room.
        auto oldest = std::min_element(
            m_sessions.begin(), m_sessions.end(),
            [](const Session &a, const Session &b) { return a.lastSeenMs < b.lastSeenMs; });
        m_sessions.erase(oldest);
    }
    *token =
        randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    Session session;
    // Ids only count up, so the id of a forgotten session does not come to mean another phone.
    session.info = {m_nextId++, m_nextNumber++, kindOf(userAgent), now};
    session.lastSeenMs = now;
    m_sessions.insert(keyOf(*token), session);
    return Result::Paired;
}

// The caller holds m_mutex. A session silent for exactly sessionIdleMs still lives; one
// millisecond more drops it.
void Pairing::dropIdle(qint64 now)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = now - it->lastSeenMs > m_rules.sessionIdleMs ? m_sessions.erase(it) : std::next(it);
}

int Pairing::sessionOf(const QByteArray &token)
{
    if (token.isEmpty())
        return -1;
    const QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock();
    dropIdle(now);
    auto it = m_sessions.find(keyOf(token));
    if (it == m_sessions.end())
        return -1;
    // Each lookup that finds the session restarts its idle time.
    it->lastSeenMs = now;
    return it->info.id;
}

bool Pairing::forget(int id)
{
    const QMutexLocker lock(&m_mutex);
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (it->info.id == id) {
            m_sessions.erase(it);
            return true;
        }
    }
    return false;
}

void Pairing::forgetAll()
{
    const QMutexLocker lock(&m_mutex);
    m_sessions.clear();
}

QList<SessionInfo> Pairing::sessions() const
{
    const QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock();
    QList<SessionInfo> list;
    for (const Session &s : m_sessions) {
        // The same limit as in dropIdle, but this const method only leaves idle sessions out.
        if (now - s.lastSeenMs <= m_rules.sessionIdleMs)
            list.append(s.info);
    }
    // The hash has no order of its own; the numbers give back the order of pairing.
    std::sort(list.begin(), list.end(),
              [](const SessionInfo &a, const SessionInfo &b) { return a.number < b.number; });
    return list;
}

} // namespace Phone
