// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMutex>

#include <functional>
#include <list>

#include <microhttpd.h>

namespace Phone {

class Pairing;

// The paired pages' push connections (server-sent events). Each one is parked off the network
// thread's loop until there is something to send: the state when it changed, a keep-alive the
// page hears, and before it ends, why (the phone forgotten, the server stopping), so that the
// page can say so at once. Safe to use from the window's thread and the network's.
class PushStreams
{
public:
    PushStreams(const Pairing &pairing, int perSession);

    // Answers the connection with a stream for the session: the state now, then each change.
    MHD_Result open(MHD_Connection *connection, int session);
    void setState(const QByteArray &json);
    // An event every open page hears (a comment line would fire none in a browser).
    void keepAlive();
    // The phone was forgotten: its pages are told so, and their connections end.
    void forgotten(int session);
    void allForgotten();
    // Ends the streams of sessions that are gone (one made room for a newer phone).
    void endGoneSessions();
    // While the server stops no stream may park (the library aborts when it stops with one):
    // every page is told the server closes, and that is sent within the bound before the
    // connections are cut.
    void beginStop(int boundMs);
    void endStop();
    int count() const;

private:
    struct Stream;
    enum class End { Not, Replaced, Forgotten, Closing };
    static ssize_t readCallback(void *cls, uint64_t, char *buffer, size_t max);
    static void freeCallback(void *cls);
    ssize_t read(Stream &stream, char *buffer, size_t max);
    // Marks the streams, then wakes the parked ones; outside the lock, since the network's
    // thread takes its own locks before ours.
    void wake(const std::function<void(Stream &)> &mark);
    bool isLive(int session) const;

    const Pairing &m_pairing;
    const int m_perSession;
    mutable QMutex m_mutex;
    QByteArray m_json = QByteArrayLiteral("{}");
    quint64 m_version = 1;
    std::list<Stream *> m_streams;
    bool m_stopping = false;
};

} // namespace Phone
