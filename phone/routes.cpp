// SPDX-License-Identifier: GPL-3.0-or-later
#include "routes.h"

#include "pagefiles.h"
#include "pairing.h"
#include "pushstreams.h"
#include "ratelimit.h"
#include "requestrules.h"
#include "responses.h"

#include <QHostAddress>
#include <QJsonValue>
#include <QSet>

namespace Phone {

namespace {

constexpr const char *CookieName = "velmaro";

QByteArray header(MHD_Connection *connection, const char *name)
{
    const char *value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? QByteArray(value) : QByteArray();
}

QString clientOf(MHD_Connection *connection)
{
    const MHD_ConnectionInfo *info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr)
        return {};
    const QHostAddress host(info->client_addr);
    bool ok = false;
    const quint32 v4 = host.toIPv4Address(&ok);
    return (ok ? QHostAddress(v4) : host).toString();
}

} // namespace

struct Routes::Request
{
    MHD_Connection *connection = nullptr;
    const Route *route = nullptr;
    QString client;
    QByteArray method;
    QByteArray path;
    QByteArray host;
    int session = -1;
    QByteArray body;
    QJsonObject json;
    bool tooBig = false;
    bool answered = false;
};

// Every path the server answers; anything else is 404, another method 405.
const Routes::Route Routes::Table[] = {
    {"/", Kind::Page, Who::Anyone, &Routes::page}, // the pairing page, or the remote once paired
    {"/page.css", Kind::Page, Who::Anyone, &Routes::file},
    {"/pair.js", Kind::Page, Who::Anyone, &Routes::file},
    {"/remote.js", Kind::Page, Who::Paired, &Routes::file},
    {"/api/events", Kind::Stream, Who::Paired, &Routes::events},
    {"/api/pair", Kind::Change, Who::Anyone, &Routes::pair},
    {"/api/action", Kind::Change, Who::Paired, &Routes::action},
};

Routes::Routes(Pairing &pairing, RateLimit &rate, PushStreams &streams, const PageFiles &files,
               qint64 cookieAgeS, Hooks hooks)
    : m_pairing(pairing)
    , m_rate(rate)
    , m_streams(streams)
    , m_files(files)
    , m_cookieAgeS(cookieAgeS)
    , m_hooks(std::move(hooks))
{
}

MHD_Result Routes::handle(MHD_Connection *connection, const char *url, const char *method,
                          const char *upload, size_t *uploadSize, void **context)
{
    auto *request = static_cast<Request *>(*context);
    if (!request) {
        request = new Request;
        *context = request;
        request->connection = connection;
        request->client = clientOf(connection);
        request->method = method ? QByteArray(method) : QByteArray();
        request->path = url ? QByteArray(url) : QByteArray();
        if (const unsigned status = atHeaders(*request)) {
            request->answered = true;
            return Responses::refuse(connection, status);
        }
        if (request->route->kind == Kind::Change)
            return MHD_YES; // the body comes next
        request->answered = true;
        return (this->*request->route->handle)(*request);
    }
    if (*uploadSize != 0) {
        // A chunked body tells no length first: one past the limit is refused once it is in,
        // and nothing of it is kept beyond the limit.
        if (request->body.size() + qsizetype(*uploadSize) > Rules::MaxBodyBytes)
            request->tooBig = true;
        else if (!request->answered)
            request->body.append(upload, qsizetype(*uploadSize));
        *uploadSize = 0;
        return MHD_YES;
    }
    if (request->answered)
        return MHD_YES;
    request->answered = true;
    if (const unsigned status = atBody(*request))
        return Responses::refuse(connection, status);
    return (this->*request->route->handle)(*request);
}

void Routes::completed(void **context)
{
    delete static_cast<Request *>(*context);
    *context = nullptr;
}

unsigned Routes::atHeaders(Request &request)
{
    MHD_Connection *connection = request.connection;
    if (!m_rate.admit(request.client))
        return MHD_HTTP_TOO_MANY_REQUESTS;
    // A page reached under another name is a DNS rebinding attack.
    request.host = header(connection, MHD_HTTP_HEADER_HOST);
    if (!m_hooks.hostAllowed(request.host))
        return MHD_HTTP_MISDIRECTED_REQUEST;
    for (const Route &route : Table) {
        if (route.path == request.path)
            request.route = &route;
    }
    if (!request.route)
        return MHD_HTTP_NOT_FOUND;
    const Kind kind = request.route->kind;
    const bool allowed = kind == Kind::Change ? request.method == MHD_HTTP_METHOD_POST
                                              : request.method == MHD_HTTP_METHOD_GET
            || (kind == Kind::Page && request.method == MHD_HTTP_METHOD_HEAD);
    if (!allowed)
        return MHD_HTTP_METHOD_NOT_ALLOWED;

    if (!lookUpSession(request))
        return MHD_HTTP_UNAUTHORIZED;

    // A page or file read changes nothing, and another site's page can neither send the
    // SameSite cookie with it nor read the answer: no Origin rule for those.
    const QByteArray origin = header(connection, MHD_HTTP_HEADER_ORIGIN);
    if (kind == Kind::Change) {
        // Whatever changes something comes from the page itself, as JSON, and is small.
        if (!Rules::sameOrigin(origin, request.host))
            return MHD_HTTP_FORBIDDEN;
        if (!Rules::isJson(header(connection, MHD_HTTP_HEADER_CONTENT_TYPE)))
            return MHD_HTTP_UNSUPPORTED_MEDIA_TYPE;
        if (header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH).toLongLong() > Rules::MaxBodyBytes)
            return MHD_HTTP_CONTENT_TOO_LARGE;
    } else if (kind == Kind::Stream) {
        // A same-origin EventSource names no origin: one of another origin is refused, whether
        // the browser names it or only says the request crosses sites.
        const QByteArray site = header(connection, "Sec-Fetch-Site");
        if ((!origin.isEmpty() && !Rules::sameOrigin(origin, request.host))
            || (!site.isEmpty() && site != "same-origin"))
            return MHD_HTTP_FORBIDDEN;
    }
    return 0;
}

unsigned Routes::atBody(Request &request)
{
    if (request.tooBig)
        return MHD_HTTP_CONTENT_TOO_LARGE;
    const std::optional<QJsonObject> json = Rules::jsonObject(request.body);
    if (!json)
        return MHD_HTTP_BAD_REQUEST;
    request.json = *json;
    // A phone forgotten while its body came in is refused as one forgotten before.
    if (!lookUpSession(request))
        return MHD_HTTP_UNAUTHORIZED;
    return 0;
}

bool Routes::lookUpSession(Request &request)
{
    const char *token =
        MHD_lookup_connection_value(request.connection, MHD_COOKIE_KIND, CookieName);
    request.session = token ? m_pairing.sessionOf(QByteArray(token)) : -1;
    return request.route->who == Who::Anyone || request.session >= 0;
}

MHD_Result Routes::page(Request &request)
{
    const PageFiles::File *file = m_files.page(request.session >= 0);
    if (!file)
        return Responses::refuse(request.connection, MHD_HTTP_NOT_FOUND);
    return Responses::send(request.connection, MHD_HTTP_OK, file->data, file->type);
}

MHD_Result Routes::file(Request &request)
{
    const PageFiles::File *file = m_files.find(request.path);
    if (!file)
        return Responses::refuse(request.connection, MHD_HTTP_NOT_FOUND);
    return Responses::send(request.connection, MHD_HTTP_OK, file->data, file->type);
}

MHD_Result Routes::events(Request &request)
{
    return m_streams.open(request.connection, request.session);
}

MHD_Result Routes::pair(Request &request)
{
    const QJsonValue secret = request.json.value(QStringLiteral("secret"));
    QByteArray token;
    const Pairing::Result result =
        m_pairing.pair(request.client, secret.toString().toLatin1(),
                       header(request.connection, MHD_HTTP_HEADER_USER_AGENT), &token);
    if (result == Pairing::Result::LockedOut)
        return Responses::refuse(request.connection, MHD_HTTP_TOO_MANY_REQUESTS);
    if (result == Pairing::Result::Refused)
        return Responses::refuse(request.connection, MHD_HTTP_FORBIDDEN);
    // A phone that made room for this one is cut off as a forgotten one is.
    m_streams.endGoneSessions();
    m_hooks.paired();
    const QByteArray cookie = QByteArray(CookieName) + '=' + token
        + "; HttpOnly; SameSite=Strict; Path=/; Max-Age=" + QByteArray::number(m_cookieAgeS);
    return Responses::send(request.connection, MHD_HTTP_OK, QByteArrayLiteral("{}"),
                           "application/json", cookie);
}

MHD_Result Routes::action(Request &request)
{
    const QString action = request.json.value(QStringLiteral("action")).toString();
    static const QSet<QString> known{QStringLiteral("play"),   QStringLiteral("stop"),
                                     QStringLiteral("next"),   QStringLiteral("previous"),
                                     QStringLiteral("slower"), QStringLiteral("faster")};
    if (!known.contains(action))
        return Responses::refuse(request.connection, MHD_HTTP_BAD_REQUEST);
    // The answer does not wait for the window.
    m_hooks.requested(action);
    return Responses::send(request.connection, MHD_HTTP_ACCEPTED, QByteArrayLiteral("{}"),
                           "application/json");
}

} // namespace Phone
