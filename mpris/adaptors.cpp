// SPDX-License-Identifier: GPL-3.0-or-later
#include "adaptors.h"

#include <QTimer>

#include "playerstate.h"

#include <QDBusMessage>
#include <QMetaProperty>

namespace Mpris {

namespace {
// Carries D-Bus calls to PlayerState and its changes back to the bus. A method call goes through
// accept(), which replies before the slot acts, or through refuse(), which replies with an error;
// property getters read the state directly. In the other direction, PlayerState's changed and
// seeked signals go out as PropertiesChanged and Seeked. Both adaptors share one PlayerObject,
// whose call context tells which message is being delivered.
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString BusyError = QStringLiteral("org.example.Velmaro.Error.Busy");
const QString NotSupported = QStringLiteral("org.freedesktop.DBus.Error.NotSupported");
} // namespace

Requests::Requests(PlayerState &state, PlayerObject *object)
    : QDBusAbstractAdaptor(object)
    , m_state(state)
    , m_call(*object)
{
}

bool Requests::accept(bool evenWhenBusy)
{
    // A direct C++ call has nobody to answer, so it goes on without the busy check.
    if (!m_call.calledFromDBus())
        return true;
    // Must come before the reply below: a call gets one answer, so no error could follow the empty
    // reply.
    if (!evenWhenBusy && m_state.busy()) {
        refuse(BusyError, QStringLiteral("Velmaro shows a message that waits to be closed"));
        return false;
    }
    // Keeps QtDBus from sending its own reply when the slot returns, which would be a second one.
    m_call.setDelayedReply(true);
    m_call.connection().send(m_call.message().createReply());
    return true;
}

void Requests::refuse(const QString &name, const QString &message)
{
    if (m_call.calledFromDBus())
        m_call.sendErrorReply(name, message);
}

RootAdaptor::RootAdaptor(PlayerState &state, Identity identity, PlayerObject *object)
    : Requests(state, object)
    , m_identity(std::move(identity))
{
}

QStringList RootAdaptor::supportedMimeTypes() const
{
    return {QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav")};
}

void RootAdaptor::Raise()
{
    // Bringing the window forward also brings forward a message that waits in it.
    if (accept(true))
        m_state.raise();
}

void RootAdaptor::Quit()
{
    // The reply is handed to the connection before quit() runs; the other way round, the program
    // could end with the caller still waiting.
    if (accept())
        m_state.quit();
}

PlayerAdaptor::PlayerAdaptor(PlayerState &state, const QDBusConnection &connection,
                             const QString &path, PlayerObject *object)
    : Requests(state, object)
    , m_connection(connection)
    , m_path(path)
{
    setAutoRelaySignals(true);
    connect(&state, &PlayerState::changed, this, &PlayerAdaptor::sendPropertiesChanged);
    // Seeked is the adaptor's own signal, so emitting it puts it on the bus.
    connect(&state, &PlayerState::seeked, this,
            [this](int64_t position) { Q_EMIT Seeked(position); });
}

QString PlayerAdaptor::playbackStatus() const
{
    // The protocol's third value, Paused, is not reported, as Pause stops the music.
    return m_state.playing() ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

QVariantMap PlayerAdaptor::metadata() const
{
    // Without a track trackId() is empty, which is no valid object path, so the whole map stays
    // empty.
    if (!m_state.hasTrack())
        return {};
    const Track &t = m_state.track();
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath(m_state.trackId())));
    m.insert(QStringLiteral("xesam:title"), t.title);
    m.insert(QStringLiteral("xesam:album"), t.album);
    m.insert(QStringLiteral("xesam:url"), t.url);
    // A list of texts, as the protocol's metadata has it; playerctl shows it.
    if (!t.comment.isEmpty())
        m.insert(QStringLiteral("xesam:comment"), t.comment);
    // An unknown length (-1) leaves the key out; canSeek() is false in the same case.
    if (t.lengthUs >= 0)
        m.insert(QStringLiteral("mpris:length"), qlonglong(t.lengthUs));
    return m;
}

double PlayerAdaptor::rate() const
{
    return m_state.rate();
}

void PlayerAdaptor::setRate(double rate)
{
    // A property written is answered by QtDBus itself once this returns: the window acts after
    // that, and not at all while a message waits for the user.
    QTimer::singleShot(0, this, [this, rate] {
        // Checked when the timer fires, since a message may open after the write. The write is
        // answered by then, so the caller gets no error for a rate dropped here.
        if (!m_state.busy())
            m_state.setRate(rate);
    });
}

qlonglong PlayerAdaptor::position() const
{
    // Asked from the window at each read. PropertiesChanged does not carry it, so clients learn of
    // jumps through Seeked.
    return m_state.positionUs();
}

bool PlayerAdaptor::canPlay() const
{
    return m_state.canPlay();
}

bool PlayerAdaptor::canPause() const
{
    return m_state.canPause();
}

bool PlayerAdaptor::canSeek() const
{
    return m_state.canSeek();
}

bool PlayerAdaptor::canGoNext() const
{
    return m_state.canGoNext();
}

bool PlayerAdaptor::canGoPrevious() const
{
    return m_state.canGoPrevious();
}

void PlayerAdaptor::Next()
{
    if (accept())
        m_state.next();
}

void PlayerAdaptor::Previous()
{
    if (accept())
        m_state.previous();
}

void PlayerAdaptor::Pause()
{
    if (accept())
        m_state.pause();
}

void PlayerAdaptor::PlayPause()
{
    // Tested before accept(), whose empty reply would leave no room for this error.
    if (!m_state.canPause()) {
        refuse(NotSupported, QStringLiteral("No music is chosen"));
        return;
    }
    if (accept())
        m_state.playPause();
}

void PlayerAdaptor::Stop()
{
    if (accept())
        m_state.stop();
}

void PlayerAdaptor::Play()
{
    if (accept())
        m_state.play();
}

void PlayerAdaptor::Seek(qlonglong Offset)
{
    if (accept())
        m_state.seek(Offset);
}

void PlayerAdaptor::SetPosition(const QDBusObjectPath &TrackId, qlonglong Position)
{
    // A stale track id or a position outside the track is dropped by PlayerState after the reply
    // has gone, so the caller is not told.
    if (accept())
        m_state.setPosition(TrackId.path(), Position);
}

void PlayerAdaptor::OpenUri(const QString &)
{
    refuse(NotSupported, QStringLiteral("Velmaro opens no URI: its music is chosen in its window"));
}

void PlayerAdaptor::sendPropertiesChanged(const QStringList &names)
{
    QVariantMap changed;
    // Values are read back through the Qt property system, so the names PlayerState emits must
    // match the Q_PROPERTY names exactly.
    for (const QString &name : names)
        changed.insert(name, property(name.toLatin1().constData()));
    QDBusMessage signal =
        QDBusMessage::createSignal(m_path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The last list is for names that changed without their value being sent; it is empty because
    // every name here comes with its value.
    signal << PlayerInterface << changed << QStringList();
    m_connection.send(signal);
}

} // namespace Mpris
