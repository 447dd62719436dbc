// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playerstate.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace Mpris {

// What the program calls itself on the bus.
struct Identity
{
    QString name; // "Velmaro"
    QString desktopEntry; // the desktop ID, without ".desktop"
};

// The object both interfaces hang on. QtDBus tells it, not the adaptors, which call is being
// delivered.
class PlayerObject : public QObject, public QDBusContext
{
    Q_OBJECT
};

// The base of both interfaces: every request is answered at once, before the window acts on it,
// so that a caller never waits on a message box the request may open; while such a box is
// shown, requests are refused instead.
class Requests : public QDBusAbstractAdaptor
{
    Q_OBJECT
protected:
    Requests(PlayerState &state, PlayerObject *object);
    // True when the request may go on (and has been answered); false when it was refused.
    bool accept(bool evenWhenBusy = false);
    // Answers the call being delivered with an error.
    void refuse(const QString &name, const QString &message);
    PlayerState &m_state;
    const QDBusContext &m_call;
};

// org.mpris.MediaPlayer2: the program itself.
class RootAdaptor : public Requests
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    RootAdaptor(PlayerState &state, Identity identity, PlayerObject *object);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return m_identity.name; }
    QString desktopEntry() const { return m_identity.desktopEntry; }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const;

public Q_SLOTS:
    void Raise();
    void Quit();

private:
    Identity m_identity;
};

// org.mpris.MediaPlayer2.Player: playback. Sends PropertiesChanged at every change of the
// state, which QtDBus does not do by itself.
class PlayerAdaptor : public Requests
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    PlayerAdaptor(PlayerState &state, const QDBusConnection &connection, const QString &path,
                  PlayerObject *object);

    QString playbackStatus() const;
    // The live tempo over the chosen variant's; the program plays at one volume.
    double rate() const;
    void setRate(double rate);
    double minimumRate() const { return MinimumRate; }
    double maximumRate() const { return MaximumRate; }
    double volume() const { return 1.0; }
    QVariantMap metadata() const;
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canControl() const { return true; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath &TrackId, qlonglong Position);
    void OpenUri(const QString &Uri);

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    void sendPropertiesChanged(const QStringList &names);

    QDBusConnection m_connection;
    QString m_path;
};

} // namespace Mpris
