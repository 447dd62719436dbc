// SPDX-License-Identifier: GPL-3.0-or-later
#include "phoneremote.h"

#include "phoneplan.h"
#include "phonewindow.h"
#include <app/counts/countdisplay.h>
#include <app/lessonplan/planrun.h>
#include <app/window/layout.h>
#include <app/window/listmenu.h>
#include <app/window/unit1.h>

#include <audio/mediaplayer.h>
#include <audio/tempo.h>
#include <mpris/playerstate.h>
#include <phone/announcement.h>
#include <phone/network.h>
#include <phone/server.h>
#include <toolkit/guard.h>
#include <toolkit/label.h>

#include <QScreen>
#include <QSettings>

namespace {

// In the user's configuration: $XDG_CONFIG_HOME/Velmaro/velmaro.conf.
QSettings settings()
{
    return QSettings(QSettings::UserScope, QStringLiteral("Velmaro"), QStringLiteral("velmaro"));
}
// Read once in the constructor and written by setOn() alone, so a failed start or the stop() in
// the destructor leaves the stored choice as it was.
const QString OnKey = QStringLiteral("telecommande/active");

} // namespace

PhoneRemote::PhoneRemote(TForm1 &form, Mpris::PlayerState &player, PlanRun *plan, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_plan(plan)
    , m_player(player)
    , m_network(std::make_unique<Phone::LocalNetwork>())
    , m_readNetwork(&Phone::LocalNetwork::current)
{
    // The entry sits in the music list's menu: a click on the window's background stays play
    // and stop.
    m_entry =
        form.MusicsMenu->addEntry(tr("Télécommande par téléphone…"), [this] { showWindow(); });
    // These connections last as long as this object, on or off: pushState() returns at once while
    // there is no server.
    connect(&form, &TForm1::Changed, this, &PhoneRemote::pushState);
    connect(&form, &TForm1::Seeked, this, &PhoneRemote::pushState);
    if (plan)
        connect(plan, &PlanRun::changed, this, &PhoneRemote::pushState);
    // The caption, the clock and the time left change at the window's own tick, after it.
    connect(form.Timer, &QTimer::timeout, this, &PhoneRemote::pushState);
    // Each second the network name Avahi gave; every ten the interfaces, whose reading costs
    // a few hundred microseconds.
    m_networkCheck.setInterval(1000);
    // Neither timer runs yet: start() starts both once the server is up, and stop() halts them.
    connect(&m_networkCheck, &QTimer::timeout, this, &PhoneRemote::refreshNetwork);
    m_heartbeat.setInterval(15000);
    connect(&m_heartbeat, &QTimer::timeout, this, [this] {
        if (m_server)
            m_server->heartbeat();
    });
    if (settings().value(OnKey, false).toBool())
        start();
}

PhoneRemote::~PhoneRemote()
{
    // The menu entry's action and the window both refer to this object but belong to the form's
    // side, so they have to go with it. Both members are QPointers: if the form destroyed one
    // first, the pointer is already null and delete does nothing.
    delete m_entry;
    delete m_window;
    stop();
}

bool PhoneRemote::isOn() const
{
    return m_server != nullptr;
}

void PhoneRemote::setOn(bool on)
{
    if (on)
        start();
    else
        stop();
    // Stored whether or not start() succeeded, so a port that was taken today is tried again at
    // the next launch.
    QSettings s = settings();
    s.setValue(OnKey, on);
    // stop() emits nothing itself, so this is how the window hears of it. After a start() that did
    // something it is a repeat.
    Q_EMIT changed();
}

void PhoneRemote::start()
{
    if (m_server)
        return;
    Phone::ServerOptions options;
    // For a second program on one machine, and for tests: another port.
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("VELMARO_PHONE_PORT", &ok);
    // Unset, not a number or out of range, such as 70000, leaves the port the options came with.
    if (ok && port >= 0 && port <= 65535)
        options.port = quint16(port);
    // Kept in a local until it runs: isOn() tests m_server alone, so a failed start still counts
    // as off, and only the reason in m_problem remains.
    auto server = std::make_unique<Phone::Server>(options);
    QString why, notice;
    if (!server->start(&why, &notice)) {
        m_problem = why;
        Q_EMIT changed();
        return;
    }
    m_problem = notice;
    m_server = std::move(server);
    connect(m_server.get(), &Phone::Server::requested, this, &PhoneRemote::handle);
    connect(m_server.get(), &Phone::Server::paired, this, &PhoneRemote::changed);
    // The port is asked of the running server, not taken from the options, since it may have
    // fallen back to another one.
    m_announcement = std::make_unique<Phone::Announcement>(m_server->port());
    *m_network = m_readNetwork();
    m_networkNotice.clear();
    m_hostName.clear();
    // Told here because refreshNetwork() calls setNetwork() only on a difference, and would
    // normally find none in addresses read a moment ago. That call still adds the host name and,
    // without a network, the notice.
    m_server->setNetwork(*m_network, m_hostName);
    refreshNetwork();
    pushState();
    m_networkCheck.start();
    m_heartbeat.start();
    Q_EMIT changed();
}

void PhoneRemote::stop()
{
    m_networkCheck.stop();
    m_heartbeat.stop();
    // The announcement names the server's port, so it goes before the server does.
    m_announcement.reset();
    m_server.reset();
    // Forgotten so that the next server gets a first state even if nothing on the page has changed
    // in between.
    m_pushed.reset();
    m_problem.clear();
    m_networkNotice.clear();
}

QString PhoneRemote::pairingUrl() const
{
    return m_server ? m_server->pairingUrl() : QString();
}

QString PhoneRemote::address() const
{
    const QString url = pairingUrl();
    // The secret follows the '#', so "a/b#c" gives "a/b". Without a '#', indexOf() gives -1 and
    // left(-1) returns the whole string: the cut relies on the secret staying behind that sign.
    return url.left(url.indexOf(QLatin1Char('#')));
}

QString PhoneRemote::message() const
{
    QStringList lines;
    // One line each, the start's own problem first. The announcement is asked anew at each call,
    // which is why refreshNetwork() watches its problem for changes.
    for (const QString &line :
         {m_problem, m_networkNotice, m_announcement ? m_announcement->problem() : QString()}) {
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QList<Phone::SessionInfo> PhoneRemote::phones() const
{
    return m_server ? m_server->sessions() : QList<Phone::SessionInfo>();
}

void PhoneRemote::forget(int id)
{
    if (m_server)
        m_server->forget(id);
    Q_EMIT changed();
}

void PhoneRemote::forgetAll()
{
    if (m_server)
        m_server->forgetAll();
    Q_EMIT changed();
}

void PhoneRemote::setNetworkReader(std::function<Phone::LocalNetwork()> read)
{
    m_readNetwork = std::move(read);
    // Zero makes the next refreshNetwork() a scan, as 0 % 10 is 0. While off that call returns
    // before reading, and start() uses the new reader instead.
    m_checks = 0;
    refreshNetwork();
}

void PhoneRemote::showWindow()
{
    // Made at the first request and then kept, so it is placed only once and stays where the user
    // moved it.
    if (!m_window) {
        m_window = new PhoneWindow(*this, &m_form);
        // Where the layout puts the plan's line, whether a plan is open yet or not.
        const Unit1::Layout places = Unit1::layoutFor(m_form.outerWidth(), m_form.outerHeight());
        // The layout gives places inside the form, while placeBeside() works in screen
        // coordinates.
        const QRect line(m_form.mapToGlobal(places.Label_Programme.topLeft()),
                         places.Label_Programme.size());
        const QRect main(m_form.mapToGlobal(QPoint(0, 0)), m_form.size());
        const QScreen *screen = m_form.screen();
        m_window->placeBeside(main, line, screen ? screen->availableGeometry() : main);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PhoneRemote::refreshNetwork()
{
    if (!m_server)
        return;
    // Calls 0, 10, 20 and so on read the interfaces. The others compare the stored network with
    // itself, so they can only notice a new host name or announcement problem.
    const bool scan = m_checks++ % 10 == 0;
    const Phone::LocalNetwork now = scan ? m_readNetwork() : *m_network;
    const QByteArray name = m_announcement ? m_announcement->hostName() : QByteArray();
    const QString announced = m_announcement ? m_announcement->problem() : QString();
    bool tell = false;
    if (!(now == *m_network)) {
        // From no address to one, the notice is cleared; from one address to another, the user is
        // asked to scan again, since the code on show holds the old one.
        const bool had = !m_network->addresses.isEmpty();
        *m_network = now;
        if (now.addresses.isEmpty())
            m_networkNotice = tr("Aucun réseau : un téléphone ne peut pas joindre cet "
                                 "ordinateur. Reliez-le au Wi-Fi de la salle.");
        else if (had)
            m_networkNotice = tr("L'adresse de cet ordinateur sur le réseau a changé : scannez "
                                 "le nouveau code.");
        else
            m_networkNotice.clear();
        tell = true;
    } else if (now.addresses.isEmpty() && m_networkNotice.isEmpty()) {
        // Reached when start() itself read an empty network, which then is no change. Once the
        // notice is set this branch is passed over, so changed() does not go out every second.
        m_networkNotice = tr("Aucun réseau : un téléphone ne peut pas joindre cet ordinateur. "
                             "Reliez-le au Wi-Fi de la salle.");
        tell = true;
    }
    if (name != m_hostName) {
        m_hostName = name;
        tell = true;
    }
    // The server is told before changed() goes out, because listeners read the pairing address
    // from it. The announcement's problem, checked next, concerns message() only.
    if (tell)
        m_server->setNetwork(*m_network, m_hostName);
    if (announced != m_announced) {
        m_announced = announced;
        tell = true;
    }
    if (tell)
        Q_EMIT changed();
}

Phone::PageState PhoneRemote::pageState() const
{
    Phone::PageState s;
    s.playing = m_player.playing();
    s.canGo = m_player.canPlay();
    s.canPrevious = m_player.canGoPrevious();
    s.canNext = m_player.canGoNext();
    s.heading = s.playing ? tr("En cours") : tr("En attente");
    const Mpris::Track &track = m_player.track();
    if (m_player.hasTrack())
        s.item =
            track.album.isEmpty() ? track.title : track.title + QStringLiteral(" — ") + track.album;
    const WindowState now = m_form.state();
    s.caption = now.title.trimmed();
    s.clock = now.clock;
    s.tempo = now.tempo;
    if (m_counts)
        s.count = m_counts->shownText();
    if (now.playing) {
        // What is left on the wall's clock, at the live tempo.
        const int left = Audio::wallMsAt(now.lengthMs - now.positionMs, now.tempo);
        // Rounded up, so 1 ms left shows 1 s, 1001 ms shows 2 s, and 0 appears only when nothing
        // is left. A position past the end gives a negative rest, held at 0.
        s.leftS = std::max(0, (left + 999) / 1000);
    }
    // Last, because it needs s.playing set and what it writes has to stand over the values above.
    addPlan(m_plan, s);
    return s;
}

void PhoneRemote::pushState()
{
    if (!m_server)
        return;
    // Written out only when something the page shows changed.
    Phone::PageState now = pageState();
    // The window's timer calls this at each tick; a tick that changes nothing ends here, before
    // any JSON is built.
    if (m_pushed && now == *m_pushed)
        return;
    m_server->setState(now.toJson());
    m_pushed = std::move(now);
}

void PhoneRemote::showCounts(const CountDisplay *counts)
{
    // A plain pointer that pageState() reads at each push: the display has to outlive this object
    // or be withdrawn with a null argument.
    m_counts = counts;
    if (counts)
        connect(counts, &CountDisplay::shownChanged, this, &PhoneRemote::pushState);
}

void PhoneRemote::handle(const QString &action)
{
    // A message waits for the user: a request now would stack a second one.
    if (m_player.busy())
        return;
    // An action that matches none of these names leads only to the push at the end.
    if (action == QLatin1String("play"))
        m_player.play();
    else if (action == QLatin1String("stop"))
        m_player.stop();
    else if (action == QLatin1String("next"))
        m_player.next();
    else if (action == QLatin1String("previous"))
        m_player.previous();
    else if (action == QLatin1String("slower") || action == QLatin1String("faster"))
        // The window's one tempo command, as its keys and MPRIS call it.
        Toolkit::runGuarded([this, action] {
            const int step = action == QLatin1String("faster") ? 1 : -1;
            // The step is added to the window's tempo at that moment, not to the one the phone
            // last showed, so two quick presses from 100 aim at 101, then 102.
            m_form.setTempo(m_form.state().tempo + step);
        });
    pushState();
}
