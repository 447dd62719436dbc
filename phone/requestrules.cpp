// SPDX-License-Identifier: GPL-3.0-or-later
#include "requestrules.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace Phone::Rules {

// Holds the fixed response headers and the checks on a request's host, origin, type and body. The
// checks keep no state and only answer yes or no, or give the parsed object; the caller picks the
// status.
const Header SecurityHeaders[5] = {
    {"Content-Security-Policy",
     "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
     "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"X-Content-Type-Options", "nosniff"},
    {"Cache-Control", "no-store"},
};

bool hostAllowed(const QByteArray &host, const QSet<QByteArray> &ownHosts)
{
    // The set must hold its names in lower case, port included, for this to match.
    return !host.isEmpty() && ownHosts.contains(host.toLower());
}

bool sameOrigin(const QByteArray &origin, const QByteArray &host)
{
    return !host.isEmpty() && origin.toLower() == "http://" + host.toLower();
}

std::optional<QJsonObject> jsonObject(const QByteArray &body)
{
    if (body.size() > MaxBodyBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool isJson(const QByteArray &contentType)
{
    // "Application/JSON; charset=utf-8" becomes "application/json".
    const QByteArray type = contentType.split(';').value(0).trimmed().toLower();
    return type == "application/json";
}

} // namespace Phone::Rules
