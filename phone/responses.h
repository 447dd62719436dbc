// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <microhttpd.h>

// What every answer of the phone's server carries, and how it refuses.
namespace Phone::Responses {

// The security headers (see Rules::SecurityHeaders) on a response about to be queued.
void addSecurityHeaders(MHD_Response *response);
// Queues a whole answer; cookie, when given, is the Set-Cookie line's value.
MHD_Result send(MHD_Connection *connection, unsigned status, const QByteArray &body,
                const char *type, const QByteArray &cookie = {});
// A refusal says no more than its status.
MHD_Result refuse(MHD_Connection *connection, unsigned status);

} // namespace Phone::Responses
