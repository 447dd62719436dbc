// SPDX-License-Identifier: GPL-3.0-or-later
// The player on a real bus of the test's own, as desktops and playerctl reach it: the name, both
// interfaces and their properties, PropertiesChanged at each change, requests and their
// refusals, wrong arguments.
#include "recordingcontrols.h"

#include <mpris/playerstate.h>
#include <mpris/service.h>
#include <privatebus.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>

#include <memory>

using Mpris::PlayerState;
using Mpris::Service;
using Mpris::Snapshot;
using Mpris::Track;

namespace {

// The three interface names that the calls below address: the root one for the program itself, the
// player one for the music, and the bus's standard one through which properties are read, set and
// announced.
const QString Root = QStringLiteral("org.mpris.MediaPlayer2");
const QString Player = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

// Ten seconds of music, as lengths are in microseconds. The title and the URL hold the same letter
// ù in two forms: as text in the title, and as the single percent-encoded byte %F9 in the URL,
// which is not UTF-8. A URL that was decoded and encoded again on its way could therefore come
// back different.
const Track Valse{QStringLiteral("Valse lente 100 ù"), QStringLiteral("Bal/Valses"),
                  QStringLiteral("file:///music/Bal/Valses/Valse%20lente_100%F9.wav"), 10'000'000};

// The PropertiesChanged signals a client received.
class ChangeListener : public QObject
{
    Q_OBJECT
public:
    // One received signal. The fields stand in the order of the signal's arguments, which the
    // braces in propertiesChanged() rely on.
    struct Change
    {
        QString interface;
        QVariantMap changed;
        QStringList invalidated;
    };
    QList<Change> changes;

public Q_SLOTS:
    // The tests connect this slot by its signature as text, so a change of the parameter types
    // must be repeated in each SLOT(). Signals arrive through the event loop, which is why the
    // tests poll the list with QTRY_COMPARE after an update instead of reading it at once.
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated)
    {
        changes.append({interface, changed, invalidated});
    }
};

} // namespace

// Each test function, and each row of a data-driven one, runs between its own init() and
// cleanup(), so neither names on the bus nor recorded calls pass from one to the next. A test
// plays the window by giving m_state a Snapshot, and looks at the result through m_client as
// another program would. Requests go the opposite way: from m_client or playerctl over the bus to
// m_service, through m_state, and end as texts in m_controls->calls.
class tst_MprisService : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateBus> m_bus;
    // The state works on the controls and the service on the state, so they are created in this
    // order and destroyed in the reverse one.
    std::unique_ptr<RecordingControls> m_controls;
    std::unique_ptr<PlayerState> m_state;
    std::unique_ptr<Service> m_service;
    // QDBusConnection has no default constructor, so the member needs a value here; init()
    // replaces it before a test uses it.
    QDBusConnection m_client{QString()};
    // Qt finds connections by name within the process. The number gives those of each new bus
    // names of their own: service1 and client1 for the first test, service2 and client2 for the
    // second.
    int m_round = 0;

    // Sends to the plain name, hence to the service of init() even when a second one is on the
    // bus. The result may be an error message, which callers tell apart by its type. Service and
    // caller live in one thread, so a wait that held up the event loop would keep the service from
    // answering.
    QDBusMessage call(const QString &interface, const QString &method,
                      const QVariantList &arguments = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(Service::BaseName, Service::ObjectPath,
                                                        interface, method);
        // The signature sent follows from the type inside each QVariant: int goes out as a 32-bit
        // number, qlonglong as a 64-bit one, QString as a string. wrongCalls_data() relies on this
        // to build calls that do not fit.
        m.setArguments(arguments);
        return callAndWait(m_client, m);
    }
    QVariant property(const QString &interface, const QString &name)
    {
        // Get returns its value wrapped in a D-Bus variant, which is taken off below. An error
        // reply gives an invalid QVariant, so a comparison with a real value fails there.
        const QDBusMessage reply = call(Properties, QStringLiteral("Get"), {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QVariant();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QVariantMap metadata()
    {
        // A map inside a variant arrives as a QDBusArgument that is not yet decoded; a plain
        // toMap() would give an empty map, while qdbus_cast reads it out.
        return qdbus_cast<QVariantMap>(property(Player, QStringLiteral("Metadata")));
    }
    // What playerctl printed, or "failed".
    QString playerctl(const QStringList &arguments)
    {
        // Many playerctl commands print nothing when they succeed. The word "failed" keeps a
        // failure apart from that, so a test that expects an empty QString() does check for
        // success.
        return runOnBus(*m_bus, QStringLiteral("playerctl"),
                        QStringList{QStringLiteral("--player=velmaro")} + arguments)
            .value_or(QStringLiteral("failed"));
    }

private Q_SLOTS:
    void init()
    {
        // A bus per test leaves the player's name free each time, which the check of busName() at
        // the end of init() depends on.
        m_bus = std::make_unique<PrivateBus>();
        // A failed check leaves init() at once, and Qt Test then does not run the test function.
        QVERIFY2(m_bus->isRunning(), "dbus-daemon did not start");
        ++m_round;
        // Service and client have a connection each, so what passes between them crosses the bus
        // as it would between two programs.
        const QDBusConnection serving = m_bus->connect(QStringLiteral("service%1").arg(m_round));
        m_client = m_bus->connect(QStringLiteral("client%1").arg(m_round));
        QVERIFY(serving.isConnected() && m_client.isConnected());
        m_controls = std::make_unique<RecordingControls>();
        m_state = std::make_unique<PlayerState>(*m_controls);
        m_service = std::make_unique<Service>(
            *m_state,
            Mpris::Identity{QStringLiteral("Velmaro"), QStringLiteral("org.example.Velmaro")},
            serving);
        QString why;
        QVERIFY2(m_service->publish(&why), qPrintable(why));
        // The first service on a bus gets the name without a suffix. call() and the signal
        // connections address exactly this name, so with another one the tests would talk to
        // nobody.
        QCOMPARE(m_service->busName(), Service::BaseName);
    }
    void cleanup()
    {
        // The reverse of the order in init(): the service goes before the state it works on, the
        // state before its controls, and the bus last. Resetting an empty pointer does nothing, so
        // this also holds after an init() that stopped halfway and after nameGoneWhenDestroyed(),
        // which has already destroyed the service.
        m_service.reset();
        m_state.reset();
        m_controls.reset();
        m_client = QDBusConnection(QString());
        m_bus.reset();
    }

    // The values before the window has reported anything: no Snapshot is given, so nothing is
    // chosen and nothing plays. That is why CanPlay, CanPause and CanSeek are false here, while
    // metadataOfTheChosenMusic() finds CanPlay true.
    void properties_data()
    {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        // The property's name is also the row's tag, so a failure names the property it concerns.
        const auto row = [](const QString &interface, const char *name, const QVariant &value) {
            QTest::addRow("%s", name) << interface << QString::fromLatin1(name) << value;
        };
        row(Root, "Identity", QStringLiteral("Velmaro"));
        row(Root, "DesktopEntry", QStringLiteral("org.example.Velmaro"));
        row(Root, "CanQuit", true);
        row(Root, "CanRaise", true);
        row(Root, "HasTrackList", false);
        row(Root, "SupportedUriSchemes", QStringList());
        row(Player, "PlaybackStatus", QStringLiteral("Stopped"));
        row(Player, "CanPlay", false);
        row(Player, "CanPause", false);
        row(Player, "CanSeek", false);
        // Stays true with nothing chosen: it tells clients that the player takes requests at all,
        // while the other Can properties follow the moment.
        row(Player, "CanControl", true);
        row(Player, "CanGoNext", false);
        row(Player, "CanGoPrevious", false);
        row(Player, "Rate", 1.0);
        // The ends of the range that setRate() accepts; rates_data() in the player state's test
        // checks them from both sides.
        row(Player, "MinimumRate", 0.75);
        row(Player, "MaximumRate", 1.25);
        row(Player, "Volume", 1.0);
        // MPRIS gives positions as 64-bit microseconds, hence qlonglong.
        row(Player, "Position", qlonglong(0));
    }
    void properties()
    {
        QFETCH(QString, interface);
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QVariant got = property(interface, name);
        // qdbus_cast yields a QStringList whether the list came decoded or still as a
        // QDBusArgument. The other rows hold simple values that can be compared as they come.
        if (value.metaType() == QMetaType::fromType<QStringList>())
            got = qdbus_cast<QStringList>(got);
        QCOMPARE(got, value);
    }

    // What a desktop shows: the music's title, folder, file and length, under a track id that
    // is an object path.
    void metadataOfTheChosenMusic()
    {
        QCOMPARE(metadata(), QVariantMap());
        // The first flag says whether music plays, the second whether one is chosen: here Valse is
        // chosen and stopped.
        m_state->update(Snapshot{false, true, Valse});
        const QVariantMap m = metadata();
        QCOMPARE(m.value(QStringLiteral("xesam:title")).toString(), Valse.title);
        QCOMPARE(m.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("Bal/Valses"));
        // Compared as text, so %F9 must come through exactly as it was given.
        QCOMPARE(m.value(QStringLiteral("xesam:url")).toString(), Valse.url);
        QCOMPARE(m.value(QStringLiteral("mpris:length")), QVariant(qlonglong(10'000'000)));
        const QVariant id = m.value(QStringLiteral("mpris:trackid"));
        // The type is checked apart from the text, since a plain string with the same path would
        // not be what MPRIS asks for, and a client could not hand it back to SetPosition.
        QCOMPARE(id.metaType(), QMetaType::fromType<QDBusObjectPath>());
        QCOMPARE(id.value<QDBusObjectPath>().path(), m_state->trackId());
        QCOMPARE(property(Player, QStringLiteral("CanPlay")), QVariant(true));
        // The same data as an independent client reads it, with the length still in microseconds.
        QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("--format"),
                            QStringLiteral("{{title}}|{{album}}|{{mpris:length}}")}),
                 QStringLiteral("Valse lente 100 ù|Bal/Valses|10000000"));
    }

    // What the plan's line adds (a wait, a repeat's pass) as the metadata's comment: a list of
    // texts that playerctl prints; a change of it alone is told as a change of the metadata,
    // and none is sent when it does not change.
    void commentOfThePlan()
    {
        // Connected before the first update, so that the count starts with the signal for choosing
        // the music.
        ChangeListener listener;
        QVERIFY(m_client.connect(Service::BaseName, Service::ObjectPath, Properties,
                                 QStringLiteral("PropertiesChanged"), &listener,
                                 SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        m_state->update(Snapshot{false, true, Valse});
        QTRY_COMPARE(listener.changes.size(), 1);
        // Without a comment the key is left out, not sent with an empty list.
        QVERIFY(!metadata().contains(QStringLiteral("xesam:comment")));
        Track waiting = Valse;
        waiting.comment = QStringList{QStringLiteral("suivant dans 4 s")};
        // The same Snapshot twice: the first changes the comment and sends a signal, the second
        // equals what is already known and sends none. The count goes from 1 to 2, and the final
        // count of 4 would show a late third.
        m_state->update(Snapshot{false, true, waiting});
        m_state->update(Snapshot{false, true, waiting});
        QTRY_COMPARE(listener.changes.size(), 2);
        // Title, file and length are the same as before, so Metadata alone is named, and it
        // carries the whole map again.
        QCOMPARE(listener.changes.at(1).changed.keys(), QStringList{QStringLiteral("Metadata")});
        const QVariantMap told = qdbus_cast<QVariantMap>(
            listener.changes.at(1).changed.value(QStringLiteral("Metadata")));
        QCOMPARE(qdbus_cast<QStringList>(told.value(QStringLiteral("xesam:comment"))),
                 waiting.comment);
        QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:comment")}),
                 QStringLiteral("suivant dans 4 s"));
        Track repeating = Valse;
        repeating.comment = QStringList{QStringLiteral("répétition 2/4")};
        // The start and the new comment come in one update and so make one signal, the third.
        // Taking the comment away below makes the fourth.
        m_state->update(Snapshot{true, true, repeating});
        QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("--format"),
                            QStringLiteral("{{title}}|{{xesam:comment}}")}),
                 QStringLiteral("Valse lente 100 ù|répétition 2/4"));
        m_state->update(Snapshot{true, true, Valse});
        QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("--format"),
                            QStringLiteral("{{title}}|{{xesam:comment}}")}),
                 QStringLiteral("Valse lente 100 ù|"));
        // Both changes told, and no other.
        QTRY_COMPARE(listener.changes.size(), 4);
        // QTRY_COMPARE returns as soon as the count is 4, so a surplus signal still on its way
        // would go unseen. The pause gives it time to arrive before the count is compared again.
        QTest::qWait(100);
        QCOMPARE(listener.changes.size(), 4);
    }

    // Every change reaches the listeners at once, with the new values.
    void propertiesChangedAtEachChange()
    {
        ChangeListener listener;
        QVERIFY(m_client.connect(Service::BaseName, Service::ObjectPath, Properties,
                                 QStringLiteral("PropertiesChanged"), &listener,
                                 SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        m_state->update(Snapshot{false, true, Valse});
        QTRY_COMPARE(listener.changes.size(), 1);
        const ChangeListener::Change chosen = listener.changes.at(0);
        QCOMPARE(chosen.interface, Player);
        // QVariantMap sorts its keys, so the names are in alphabetical order here, not in the
        // order in which PlayerState reports them. PlaybackStatus is missing because choosing a
        // music leaves it at Stopped.
        QCOMPARE(chosen.changed.keys(),
                 (QStringList{QStringLiteral("CanPause"), QStringLiteral("CanPlay"),
                              QStringLiteral("CanSeek"), QStringLiteral("Metadata")}));
        QCOMPARE(chosen.changed.value(QStringLiteral("CanPlay")), QVariant(true));
        const QVariantMap m =
            qdbus_cast<QVariantMap>(chosen.changed.value(QStringLiteral("Metadata")));
        QCOMPARE(m.value(QStringLiteral("xesam:title")).toString(), Valse.title);

        m_state->update(Snapshot{true, true, Valse});
        QTRY_COMPARE(listener.changes.size(), 2);
        // The whole map is compared, so a start that also sent unchanged properties would fail.
        // CanPause is not among them: it became true with the choice, not with the start.
        QCOMPARE(listener.changes.at(1).changed,
                 (QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}}));
        m_state->update(Snapshot{false, true, Valse});
        QTRY_COMPARE(listener.changes.size(), 3);
        QCOMPARE(listener.changes.at(2).changed,
                 (QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Stopped")}}));
    }

    // playerctl, as a desktop's keys or a phone use it, reaches the window's paths.
    void requestsFromPlayerctl()
    {
        m_state->update(Snapshot{false, true, Valse});
        QCOMPARE(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
        // Nothing plays, so the toggle becomes a play.
        QCOMPARE(playerctl({QStringLiteral("play-pause")}), QString());
        QCOMPARE(m_controls->calls, QStringList{QStringLiteral("play")});
        // RecordingControls only notes the request and starts nothing. The test must report the
        // playing state itself, as the window would, before the next toggle can mean stop.
        m_state->update(Snapshot{true, true, Valse});
        QCOMPARE(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
        // playerctl counts in seconds: 4 becomes 4000000 microseconds. The recorded seek moves the
        // reported position there, so the step of 1+ lands on 4000000 + 1000000 = 5000000.
        QCOMPARE(playerctl({QStringLiteral("position"), QStringLiteral("4")}), QString());
        QCOMPARE(playerctl({QStringLiteral("position"), QStringLiteral("1+")}), QString());
        QCOMPARE(playerctl({QStringLiteral("play-pause")}), QString());
        QCOMPARE(m_controls->calls,
                 (QStringList{QStringLiteral("play"), QStringLiteral("seek 4000000"),
                              QStringLiteral("seek 5000000"), QStringLiteral("stop")}));
        // No Snapshot carries the position; the value read here is the one that the last seek left
        // in the controls.
        QCOMPARE(property(Player, QStringLiteral("Position")), QVariant(qlonglong(5'000'000)));
    }

    // While a message waits in the window, requests are refused, none reaches the window; the
    // window may still be brought forward.
    void refusedWhileBusy()
    {
        // With a music chosen, Play would be carried out, so the refusal below can only come from
        // the window being busy.
        m_state->update(Snapshot{false, true, Valse});
        m_controls->isBusy = true;
        // Stop and Pause get the same error although nothing plays: busy is answered before it
        // matters whether there is anything to stop.
        for (const char *method : {"PlayPause", "Play", "Stop", "Pause"}) {
            const QDBusMessage reply = call(Player, QLatin1String(method));
            QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
            QCOMPARE(reply.errorName(), QStringLiteral("org.example.Velmaro.Error.Busy"));
        }
        QCOMPARE(call(Root, QStringLiteral("Quit")).type(), QDBusMessage::ErrorMessage);
        QCOMPARE(call(Root, QStringLiteral("Raise")).type(), QDBusMessage::ReplyMessage);
        // The list holds the one request that was let through, which also shows that Quit and the
        // four above never got to the window.
        QCOMPARE(m_controls->calls, QStringList{QStringLiteral("raise")});
    }

    // Calls the protocol does not allow get the bus's errors and reach nothing.
    void wrongCalls_data()
    {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("error");
        // A method called with arguments of the wrong types counts as one that does not exist, so
        // the four misfits below share this error.
        const QString unknown = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
        // The path reads like a track id but is sent as a string, where SetPosition takes an
        // object path.
        QTest::newRow("SetPosition with a text for the track")
            << Player << QStringLiteral("SetPosition")
            << QVariantList{QStringLiteral("/org/example/Velmaro/track/1"), qlonglong(0)}
            << unknown;
        QTest::newRow("Seek with a text")
            << Player << QStringLiteral("Seek") << QVariantList{QStringLiteral("10")} << unknown;
        // Seek takes a 64-bit offset; a 32-bit one is not widened, even though the number would
        // fit.
        QTest::newRow("Seek with a 32-bit number")
            << Player << QStringLiteral("Seek") << QVariantList{int(10)} << unknown;
        QTest::newRow("Seek without an offset")
            << Player << QStringLiteral("Seek") << QVariantList{} << unknown;
        QTest::newRow("OpenUri") << Player << QStringLiteral("OpenUri")
                                 << QVariantList{QStringLiteral("file:///tmp/a.wav")}
                                 << QStringLiteral("org.freedesktop.DBus.Error.NotSupported");
        // Set expects the new value inside a variant, so it is wrapped. The call itself is well
        // formed, and what refuses it is that the property cannot be written.
        QTest::newRow("setting the volume")
            << Properties << QStringLiteral("Set")
            << QVariantList{Player, QStringLiteral("Volume"),
                            QVariant::fromValue(QDBusVariant(0.5))}
            << QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly");
        // Right in form, but init() gives no Snapshot, so there is nothing to start. The caller
        // gets an error instead of a success without effect.
        QTest::newRow("toggle with nothing chosen")
            << Player << QStringLiteral("PlayPause") << QVariantList{}
            << QStringLiteral("org.freedesktop.DBus.Error.NotSupported");
    }
    void wrongCalls()
    {
        QFETCH(QString, interface);
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, error);
        const QDBusMessage reply = call(interface, method, arguments);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), error);
        // Holds for each row, as the controls are new and a refused call must leave no trace in
        // them.
        QCOMPARE(m_controls->calls, QStringList());
        // The service goes on answering.
        QCOMPARE(property(Root, QStringLiteral("Identity")), QVariant(QStringLiteral("Velmaro")));
    }

    // A second copy of the program takes the name with its own process's instance after it.
    void secondCopy()
    {
        // The second copy has a window and a state of its own, while the service of init() still
        // holds the plain name. Being local, they are gone before cleanup() ends the bus.
        RecordingControls controls;
        PlayerState state(controls);
        Service second(state, Mpris::Identity{QStringLiteral("Velmaro"), QString()},
                       m_bus->connect(QStringLiteral("second%1").arg(m_round)));
        QString why;
        QVERIFY2(second.publish(&why), qPrintable(why));
        // Both services run in the test's process, so the suffix is the test's own process id:
        // with 4242 the name would end in .instance4242.
        QCOMPARE(second.busName(),
                 Service::BaseName + QStringLiteral(".instance")
                     + QString::number(QCoreApplication::applicationPid()));
        QVERIFY(m_client.interface()->isServiceRegistered(second.busName()));
        // playerctl lists players without the common org.mpris.MediaPlayer2 prefix, one to a line,
        // and both copies can be reached by what it prints.
        QCOMPARE(
            runOnBus(*m_bus, QStringLiteral("playerctl"), {QStringLiteral("--list-all")})
                .value_or(QString())
                .split(u'\n'),
            (QStringList{
                QStringLiteral("velmaro"),
                QStringLiteral("velmaro.instance%1").arg(QCoreApplication::applicationPid())}));
    }

    void nameGoneWhenDestroyed()
    {
        // Checked first, since the name's absence later says something only if it was there
        // before.
        QVERIFY(m_client.interface()->isServiceRegistered(Service::BaseName));
        m_service.reset();
        // Polled, because the bus may handle the release a little after the destructor has
        // returned.
        QTRY_VERIFY(!m_client.interface()->isServiceRegistered(Service::BaseName));
    }

    void noBus()
    {
        RecordingControls controls;
        PlayerState state(controls);
        // The address leads to no socket, so the connection is never made. publish() has to report
        // this by returning false with a reason, and constructing the service must already cope
        // with it.
        Service lonely(state, Mpris::Identity{QStringLiteral("Velmaro"), QString()},
                       QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                     QStringLiteral("nowhere")));
        QString why;
        QVERIFY(!lonely.publish(&why));
        QVERIFY(!why.isEmpty());
        // Qt keeps a connection under its name for the whole process, even one that failed, so the
        // name is given back here.
        QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
    }
};

// Gives a QCoreApplication, whose event loop the bus traffic needs, without asking for a display.
// The .moc file is included after it because classes with Q_OBJECT are declared in a .cpp.
QTEST_GUILESS_MAIN(tst_MprisService)
#include "tst_mprisservice.moc"
