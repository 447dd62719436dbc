// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

namespace Phone {

// A phone that traded a pairing secret for a session.
struct SessionInfo
{
    int id = 0;
    int number = 0; // "Téléphone 1", "Téléphone 2"... in the order they were paired
    QString kind; // "iPhone", "Android" or empty, from the browser's own name
    qint64 pairedAtMs = 0;
};

// How long a session lives without a word, and how many wrong secrets lock an address out.
struct PairingRules
{
    int failuresBeforeLockout = 5;
    qint64 lockoutMs = 60 * 1000;
    qint64 sessionIdleMs = qint64(12) * 3600 * 1000; // a class day without a word
    int maxSessions = 8;
    int maxAddressesTracked = 1024;
};

// The one-time secret that the code shown in the window carries, and the sessions it was
// traded for. Safe to use from the server's thread and the window's at once.
class Pairing
{
public:
    using Rules = PairingRules;
    enum class Result { Paired, Refused, LockedOut };

    explicit Pairing(Clock clock = steadyClock(), Rules rules = Rules());

    // 128 bits from the system's random source, as 32 lowercase hex digits.
    QString secret() const;
    // Trades the secret once: on success a new secret replaces it and token holds the session's
    // cookie value. A wrong attempt counts against the address; enough of them lock it out.
    Result pair(const QString &address, const QByteArray &attempt, const QByteArray &userAgent,
                QByteArray *token);
    // The session of a cookie value, or -1 (unknown, forgotten or idle too long).
    int sessionOf(const QByteArray &token);
    bool forget(int id);
    void forgetAll();
    QList<SessionInfo> sessions() const;

private:
    struct Session
    {
        SessionInfo info;
        qint64 lastSeenMs = 0;
    };
    struct Attempts
    {
        int failures = 0;
        qint64 lockedUntilMs = 0;
    };
    void newSecret();
    void dropIdle(qint64 now);

    Clock m_clock;
    Rules m_rules;
    mutable QMutex m_mutex;
    QByteArray m_secret; // hex
    QHash<QByteArray, Session> m_sessions; // by the SHA-256 of the cookie value
    QHash<QString, Attempts> m_attempts;
    int m_nextId = 1;
    int m_nextNumber = 1;
};

} // namespace Phone
