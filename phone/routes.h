// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <functional>

#include <microhttpd.h>

namespace Phone {

class PageFiles;
class Pairing;
class PushStreams;
class RateLimit;

// What the server answers: one table of routes, and one gate that every request passes before
// its route's handler (its address's rate, the Host, the route and its method, the session,
// the Origin and the body's rules). A handler never checks any of those again.
class Routes
{
public:
    // What the routes reach outside the network: the names the server answers to, and the
    // window, told of a request or of a new phone (both called on the network's thread).
    struct Hooks
    {
        std::function<bool(const QByteArray &host)> hostAllowed;
        std::function<void(const QString &action)> requested;
        std::function<void()> paired;
    };

    Routes(Pairing &pairing, RateLimit &rate, PushStreams &streams, const PageFiles &files,
           qint64 cookieAgeS, Hooks hooks);

    // The library's access handler: called at the headers, for each piece of a body, and once
    // the body is in. context holds the request between the calls.
    MHD_Result handle(MHD_Connection *connection, const char *url, const char *method,
                      const char *upload, size_t *uploadSize, void **context);
    // The library's note that a request is over, answered or not.
    static void completed(void **context);

private:
    // What a route is for, which also says the methods it takes: a page or file by GET (and
    // HEAD), the push stream by GET only (a HEAD would hold it open with nothing to read), and
    // whatever changes something by POST of a small JSON body from the page itself.
    enum class Kind { Page, Stream, Change };
    enum class Who { Anyone, Paired };
    struct Request;
    using Handler = MHD_Result (Routes::*)(Request &);
    struct Route
    {
        QByteArrayView path;
        Kind kind;
        Who who;
        Handler handle;
    };
    static const Route Table[];

    // The gate, at the headers and once more when a body is in; a refusal's status, or 0.
    unsigned atHeaders(Request &request);
    unsigned atBody(Request &request);
    // The session of the request's cookie; false when its route needs one and there is none.
    bool lookUpSession(Request &request);

    MHD_Result page(Request &request);
    MHD_Result file(Request &request);
    MHD_Result events(Request &request);
    MHD_Result pair(Request &request);
    MHD_Result action(Request &request);

    Pairing &m_pairing;
    RateLimit &m_rate;
    PushStreams &m_streams;
    const PageFiles &m_files;
    const qint64 m_cookieAgeS;
    Hooks m_hooks;
};

} // namespace Phone
