// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <phone/pagestate.h>
#include <phone/pairing.h>

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class PhoneWindow;
class CountDisplay;
class PlanRun;
class TForm1;
namespace Mpris {
class PlayerState;
}
namespace Phone {
class Announcement;
class Server;
struct LocalNetwork;
} // namespace Phone

// The phone's page as the window drives it: what the window and its lesson plan show, handed to
// the page at each change, and the page's requests taken through the same paths as the media
// keys and the desktop's sound menu (the remote player state: GO, stop, next and previous), so
// the window, those and the page always agree.
// Off until asked for; whether it is on is kept in the user's configuration.
class PhoneRemote : public QObject
{
    Q_OBJECT
public:
    PhoneRemote(TForm1 &form, Mpris::PlayerState &player, PlanRun *plan, QObject *parent = nullptr);
    ~PhoneRemote() override;
    // The page shows the count of the phrase as the window does.
    void showCounts(const CountDisplay *counts);

    bool isOn() const;
    // Starts or stops the page and remembers the choice for the next run.
    void setOn(bool on);
    // The address that pairs a phone, with its one-time secret; empty while off.
    QString pairingUrl() const;
    // Shown in the little window: the address as a person reads it, without the secret.
    QString address() const;
    // What went wrong or changed (a port taken, no network, a new address), in French.
    QString message() const;
    QList<Phone::SessionInfo> phones() const;
    void forget(int id);
    void forgetAll();

    void showWindow();
    // How the machine's networks are read (the interfaces, unless a test says otherwise); read
    // again at once.
    void setNetworkReader(std::function<Phone::LocalNetwork()> read);

Q_SIGNALS:
    // On or off, the address, the message or the phones changed.
    void changed();

private:
    void start();
    void stop();
    void pushState();
    void refreshNetwork();
    void handle(const QString &action);
    Phone::PageState pageState() const;
    QString messages() const;

    TForm1 &m_form;
    PlanRun *m_plan;
    const CountDisplay *m_counts = nullptr;
    Mpris::PlayerState &m_player;
    std::unique_ptr<Phone::Server> m_server;
    std::unique_ptr<Phone::Announcement> m_announcement;
    std::unique_ptr<Phone::LocalNetwork> m_network;
    QByteArray m_hostName;
    QString m_problem; // why it does not run, or the port it fell back to
    QString m_networkNotice;
    QString m_announced; // the announcement's problem as last told
    std::optional<Phone::PageState> m_pushed; // what the page was last sent
    QTimer m_networkCheck;
    int m_checks = 0;
    std::function<Phone::LocalNetwork()> m_readNetwork;
    QTimer m_heartbeat;
    QPointer<PhoneWindow> m_window;
    QPointer<QAction> m_entry; // in the music list's menu, which outlives this
};
