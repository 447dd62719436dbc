// SPDX-License-Identifier: GPL-3.0-or-later
#include "responses.h"

#include "requestrules.h"

namespace Phone::Responses {

// Builds complete answers and queues them on a connection, each with the shared security headers.
// A refusal goes the same way as any other answer, with a fixed text and no cookie.
void addSecurityHeaders(MHD_Response *response)
{
    for (const Rules::Header &h : Rules::SecurityHeaders)
        MHD_add_response_header(response, h.name, h.value);
}

MHD_Result send(MHD_Connection *connection, unsigned status, const QByteArray &body,
                const char *type, const QByteArray &cookie)
{
    // The library takes its own copy, because the answer may be sent after body is gone.
    MHD_Response *response = MHD_create_response_from_buffer(
        size_t(body.size()), const_cast<char *>(body.constData()), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    addSecurityHeaders(response);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    if (!cookie.isEmpty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_SET_COOKIE, cookie.constData());
    const MHD_Result result = MHD_queue_response(connection, status, response);
    // Queueing took its own reference; this drops ours, whether queueing succeeded or not.
    MHD_destroy_response(response);
    return result;
}

MHD_Result refuse(MHD_Connection *connection, unsigned status)
{
    // The reason goes to nobody.
    return send(connection, status, QByteArrayLiteral("Refusé\n"), "text/plain; charset=utf-8");
}

} // namespace Phone::Responses
