// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QSet>

#include <optional>

// What a request must be for the server to look at it at all.
namespace Phone::Rules {

// A body larger than this is refused unread.
constexpr qsizetype MaxBodyBytes = 4096;

// The Host header names one of the server's own addresses or its network name, with the port
// (a page reached under another name is a DNS rebinding attack).
bool hostAllowed(const QByteArray &host, const QSet<QByteArray> &ownHosts);
// The Origin is the page's own, the one served under that Host.
bool sameOrigin(const QByteArray &origin, const QByteArray &host);
// A JSON object of at most MaxBodyBytes, or nothing.
std::optional<QJsonObject> jsonObject(const QByteArray &body);
// "application/json", with or without parameters.
bool isJson(const QByteArray &contentType);

// The headers every response carries: nothing may frame, refer to or add to the page.
struct Header
{
    const char *name;
    const char *value;
};
extern const Header SecurityHeaders[5];

} // namespace Phone::Rules
