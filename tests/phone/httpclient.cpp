// SPDX-License-Identifier: GPL-3.0-or-later
#include "httpclient.h"

#include <QDeadlineTimer>

namespace {

// Parses what came back: the status line, the headers and the body (Content-Length or all).
Reply parse(const QByteArray &raw)
{
    Reply reply;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    // Until the blank line has arrived the status stays 0, which exchange() takes as "read on".
    if (end < 0)
        return reply;
    const QList<QByteArray> lines = raw.left(end).split('\n');
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    // "HTTP/1.1 200 OK" splits into three words and gives 200; a missing or non-numeric second
    // word gives 0.
    reply.status = status.value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            reply.headers.append(
                {lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
    }
    // All that has come after the blank line so far; chunk sizes of a chunked answer stay in it.
    reply.body = raw.mid(end + 4);
    return reply;
}

std::unique_ptr<QTcpSocket> connectTo(quint16 port, const QHostAddress &from)
{
    auto socket = std::make_unique<QTcpSocket>();
    // Must come before connectToHost(), as it sets the address the server sees the client come
    // from.
    socket->bind(from);
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (!socket->waitForConnected(5000))
        return nullptr;
    return socket;
}

} // namespace

// The first header of that name wins; an absent one and an empty one both give an empty array.
QByteArray Reply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key == name.toLower())
            return value;
    }
    return {};
}

// "id=abc; Path=/" gives "id=abc".
QByteArray Reply::cookie() const
{
    return header("set-cookie").split(';').value(0).trimmed();
}

// Reads until Content-Length bytes of body are there, the connection closes or five seconds pass.
// An answer without Content-Length therefore returns only on close or timeout, with whatever came.
Reply exchange(quint16 port, const QByteArray &request, const QHostAddress &from)
{
    std::unique_ptr<QTcpSocket> socket = connectTo(port, from);
    if (!socket)
        return {};
    socket->write(request);
    QByteArray raw;
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        // A closed socket can still hold unread bytes, so the loop ends only once these are taken
        // too.
        if (socket->state() != QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0)
            break;
        if (socket->bytesAvailable() || socket->waitForReadyRead(int(deadline.remainingTime())))
            raw += socket->readAll();
        const Reply reply = parse(raw);
        const QByteArray length = reply.header("content-length");
        if (reply.status && !length.isEmpty() && reply.body.size() >= length.toLongLong())
            return reply;
    }
    return parse(raw);
}

OpenConnection::OpenConnection(quint16 port, const QByteArray &request, const QHostAddress &from)
    : m_socket(connectTo(port, from))
{
    if (m_socket)
        m_socket->write(request);
}

void OpenConnection::send(const QByteArray &more)
{
    if (m_socket) {
        m_socket->write(more);
        // Pushes the bytes out at once instead of leaving them buffered until the next wait.
        m_socket->flush();
    }
}

bool OpenConnection::connected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

// Searches everything received since the connection opened, so a text that came during an earlier
// wait is found at once.
bool OpenConnection::waitFor(const QByteArray &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (m_socket && !m_received.contains(text) && !deadline.hasExpired()) {
        if (m_socket->bytesAvailable() || m_socket->waitForReadyRead(int(deadline.remainingTime())))
            m_received += m_socket->readAll();
        else if (m_socket->state() != QAbstractSocket::ConnectedState)
            break;
    }
    return m_received.contains(text);
}

bool OpenConnection::waitForEnd(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (m_socket && !deadline.hasExpired()) {
        // The zero-length chunk that ends a chunked body, with the line end of the chunk before
        // it.
        if (m_received.endsWith("\r\n0\r\n\r\n"))
            return true;
        if (m_socket->bytesAvailable() || m_socket->waitForReadyRead(int(deadline.remainingTime())))
            m_received += m_socket->readAll();
        else if (m_socket->state() != QAbstractSocket::ConnectedState)
            return true;
    }
    return m_received.endsWith("\r\n0\r\n\r\n");
}
