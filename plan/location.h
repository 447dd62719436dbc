// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The rules of a plan item's location that reading, writing and playing share.
namespace Plan {

// A URL: a scheme before "://", as RFC 3986 has it (a letter, then letters, digits, "+", "-"
// or "."). "http://x", "rtsp+tcp://x"; not "://x", "1http://x", "a b://x".
bool isUrl(const QByteArray &location);

// A path's parts by the letter (no link followed): "." and empty parts left out, and ".."
// taking off the part before it. A relative path keeps the ".." that lead above it
// ("../../a"); an absolute one cannot go above "/" ("/../a" is "/a").
QByteArrayList cleanParts(const QByteArray &path);
// The same parts joined again: "/" before them for an absolute path; "." for none of a
// relative one.
QByteArray cleanPath(const QByteArray &path);

} // namespace Plan
