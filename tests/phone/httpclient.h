// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>

#include <memory>

// A plain HTTP client over a real socket, that sends exactly the bytes it is given, from a
// loopback address of its choice (the server limits connections per address).
struct Reply
{
    int status = 0; // 0: no answer (the connection was refused or closed)
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;
    QByteArray header(const QByteArray &name) const;
    QByteArray cookie() const; // the cookie's name=value, from Set-Cookie
};

Reply exchange(quint16 port, const QByteArray &request,
               const QHostAddress &from = QHostAddress(QStringLiteral("127.0.0.2")));

// A connection kept open, to read a push stream as it comes.
class OpenConnection
{
public:
    OpenConnection(quint16 port, const QByteArray &request,
                   const QHostAddress &from = QHostAddress(QStringLiteral("127.0.0.2")));
    // More of the request, sent now.
    void send(const QByteArray &more);
    // Waits until what was received contains the text; false when it never did.
    bool waitFor(const QByteArray &text, int timeoutMs = 5000);
    // Waits until the server ended the response (the last chunk) or closed the connection.
    bool waitForEnd(int timeoutMs = 5000);
    const QByteArray &received() const { return m_received; }
    bool connected() const;

private:
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_received;
};
