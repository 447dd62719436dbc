// SPDX-License-Identifier: GPL-3.0-or-later
#include "pushstreams.h"

#include "pairing.h"
#include "responses.h"

#include <QDeadlineTimer>
#include <QList>
#include <QThread>

#include <cstring>

namespace Phone {

namespace {

// What the page reads, event by event (remote.js listens for each).
const QByteArray Retry = QByteArrayLiteral("retry: 2000\n\n"); // reconnects after two seconds
// A browser fires no event without a data line, hence the empty object; the blank line ends the
// event.
const QByteArray KeepAlive = QByteArrayLiteral("event: alive\ndata: {}\n\n");
const QByteArray Forgotten = QByteArrayLiteral("event: forgotten\ndata: {}\n\n");
const QByteArray Closing = QByteArrayLiteral("event: closing\ndata: {}\n\n");

} // namespace

struct PushStreams::Stream
{
    PushStreams *owner = nullptr;
    MHD_Connection *connection = nullptr;
    int session = -1;
    // Versions start at 1, so 0 makes a new stream send the current state first.
    quint64 sentVersion = 0;
    QByteArray pending;
    // How much of pending has been handed over; the next event is chosen only once it is all gone.
    qsizetype offset = 0;
    bool suspended = false;
    bool ping = false;
    // The first reason stands: later marks change it only while it is Not.
    End end = End::Not;
    bool told = false; // why it ends was handed to the connection
    bool finished = false; // and then the end of the stream
};

PushStreams::PushStreams(const Pairing &pairing, int perSession)
    : m_pairing(pairing)
    , m_perSession(perSession)
{
}

ssize_t PushStreams::readCallback(void *cls, uint64_t, char *buffer, size_t max)
{
    auto *stream = static_cast<Stream *>(cls);
    return stream->owner->read(*stream, buffer, max);
}

// The library calls this when the response's last reference goes. The stream leaves the list under
// the lock before it is deleted, so wake and open cannot meet a dead pointer.
void PushStreams::freeCallback(void *cls)
{
    auto *stream = static_cast<Stream *>(cls);
    {
        const QMutexLocker lock(&stream->owner->m_mutex);
        stream->owner->m_streams.remove(stream);
    }
    delete stream;
}

// Hands over the rest of the current event or picks the next one. An ending comes before a new
// state, and a new state before a keep-alive.
ssize_t PushStreams::read(Stream &stream, char *buffer, size_t max)
{
    const QMutexLocker lock(&m_mutex);
    if (stream.offset >= stream.pending.size()) {
        stream.pending.clear();
        stream.offset = 0;
        // During a stop this keeps every stream out of the parking branch below, whatever its mark
        // was.
        if (m_stopping && stream.end == End::Not)
            stream.end = End::Closing;
        if (stream.end != End::Not) {
            // A replaced stream ends without a word. The others come here twice: first to queue
            // the reason, then, when all of it has been read, to end.
            if (stream.told || stream.end == End::Replaced) {
                stream.finished = true;
                return MHD_CONTENT_READER_END_OF_STREAM;
            }
            stream.pending = stream.end == End::Forgotten ? Forgotten : Closing;
            stream.told = true;
        } else if (stream.sentVersion != m_version) {
            // The JSON must be a single line, since a line break would end the data field. Only
            // the latest state is sent: a stream at version 3 when m_version is 5 skips 4.
            stream.pending = "data: " + m_json + "\n\n";
            stream.sentVersion = m_version;
        } else if (stream.ping) {
            stream.pending = KeepAlive;
        }
        // Cleared whichever event was chosen, so a state sent now also stands for the keep-alive.
        stream.ping = false;
        if (stream.pending.isEmpty()) {
            // Nothing new: the connection leaves the network thread's loop until there is.
            stream.suspended = true;
            // Done with the lock held, so that a wake cannot see the flag and resume the
            // connection before it is suspended.
            MHD_suspend_connection(stream.connection);
            return 0;
        }
    }
    // An event larger than the buffer goes out in pieces: 10000 bytes with max at 4096 take 4096,
    // 4096 and 1808.
    const size_t n = std::min(max, size_t(stream.pending.size() - stream.offset));
    std::memcpy(buffer, stream.pending.constData() + stream.offset, n);
    stream.offset += qsizetype(n);
    return ssize_t(n);
}

void PushStreams::wake(const std::function<void(Stream &)> &mark)
{
    QList<MHD_Connection *> parked;
    {
        const QMutexLocker lock(&m_mutex);
        for (Stream *s : m_streams) {
            mark(*s);
            if (s->suspended) {
                // Cleared under the lock, so that of several callers only one resumes this
                // connection.
                s->suspended = false;
                parked.append(s->connection);
            }
        }
    }
    for (MHD_Connection *c : parked)
        MHD_resume_connection(c);
}

// Called from open with m_mutex held, and takes the pairing's mutex inside it. The pairing must
// therefore not call into this class while it holds its own.
bool PushStreams::isLive(int session) const
{
    for (const SessionInfo &s : m_pairing.sessions()) {
        if (s.id == session)
            return true;
    }
    return false;
}

MHD_Result PushStreams::open(MHD_Connection *connection, int session)
{
    auto *stream = new Stream;
    stream->owner = this;
    stream->connection = connection;
    stream->session = session;
    // The retry line goes out first; the state follows when it has been read.
    stream->pending = Retry;
    MHD_Response *response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, readCallback,
                                                               stream, freeCallback);
    if (!response) {
        // Without a response there is nobody to call freeCallback. Once there is one, the stream
        // belongs to it.
        delete stream;
        return MHD_NO;
    }
    QList<MHD_Connection *> parked;
    {
        const QMutexLocker lock(&m_mutex);
        // A phone whose earlier connections died unnoticed keeps only its newest few.
        int open = 0;
        // From the newest back. The stream being opened counts as well: with perSession at 3, the
        // two newest earlier ones stay and the third is replaced.
        for (auto it = m_streams.rbegin(); it != m_streams.rend(); ++it) {
            Stream *s = *it;
            if (s->session != session || s->end != End::Not)
                continue;
            if (++open >= m_perSession) {
                s->end = End::Replaced;
                // A parked stream would not be read again, so it has to be resumed to reach its
                // end.
                if (s->suspended) {
                    s->suspended = false;
                    parked.append(s->connection);
                }
            }
        }
        // Forgotten between the gate's look at the cookie and here: the forgetting did not see
        // this one; it is told at once.
        if (m_stopping)
            stream->end = End::Closing;
        else if (!isLive(session))
            stream->end = End::Forgotten;
        m_streams.push_back(stream);
    }
    for (MHD_Connection *c : parked)
        MHD_resume_connection(c);
    Responses::addSecurityHeaders(response);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/event-stream");
    const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
    // Gives up this method's reference. If queueing failed it was the last one, and freeCallback
    // runs right here and takes m_mutex, so the lock must be free by now.
    MHD_destroy_response(response);
    return result;
}

void PushStreams::setState(const QByteArray &json)
{
    {
        const QMutexLocker lock(&m_mutex);
        // An unchanged state wakes nobody.
        if (json == m_json)
            return;
        m_json = json;
        ++m_version;
    }
    // There is nothing to mark: each stream woken finds that its version is behind.
    wake([](Stream &) {});
}

void PushStreams::keepAlive()
{
    wake([](Stream &s) { s.ping = true; });
}

void PushStreams::forgotten(int session)
{
    wake([session](Stream &s) {
        if (s.session == session && s.end == End::Not)
            s.end = End::Forgotten;
    });
}

void PushStreams::allForgotten()
{
    wake([](Stream &s) {
        if (s.end == End::Not)
            s.end = End::Forgotten;
    });
}

// Compares the streams with the sessions the pairing still lists, so it also ends those of
// sessions that went idle.
void PushStreams::endGoneSessions()
{
    QList<int> live;
    for (const SessionInfo &s : m_pairing.sessions())
        live.append(s.id);
    wake([&live](Stream &s) {
        if (s.end == End::Not && !live.contains(s.session))
            s.end = End::Forgotten;
    });
}

// Sets the flag before the wake, so that a stream read or opened from then on closes too. Then it
// waits until each listed stream has reached its end or the bound has passed.
void PushStreams::beginStop(int boundMs)
{
    {
        const QMutexLocker lock(&m_mutex);
        m_stopping = true;
    }
    wake([](Stream &s) {
        if (s.end == End::Not)
            s.end = End::Closing;
    });
    // Each page is told before its connection is cut; a page that does not take it in time is
    // cut all the same.
    const QDeadlineTimer deadline(boundMs);
    while (!deadline.hasExpired()) {
        {
            const QMutexLocker lock(&m_mutex);
            bool finished = true;
            for (const Stream *s : m_streams)
                finished = finished && s->finished;
            if (finished)
                break;
        }
        // Sleeps without the lock, which read needs to move the streams on.
        QThread::msleep(2);
    }
}

void PushStreams::endStop()
{
    const QMutexLocker lock(&m_mutex);
    m_stopping = false;
}

// Streams that have ended still count until the library frees them.
int PushStreams::count() const
{
    const QMutexLocker lock(&m_mutex);
    return int(m_streams.size());
}

} // namespace Phone
