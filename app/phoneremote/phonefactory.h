// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtPlugin>

#include <memory>

class CountDisplay;
class PlanRun;
class TForm1;
namespace Mpris {
class PlayerState;
}

// What the program asks of the phone remote's module: the phone remote of its window, as
// PhoneRemote's constructor and showCounts make it. The module carries the room with its
// server's libraries (libmicrohttpd with GnuTLS, Avahi, libqrencode, Qt Network), which the
// first frame does not need: the program loads it once the window is painted, and reaches
// the window's code that the room calls in the program itself.
class PhoneRemoteFactory
{
public:
    virtual ~PhoneRemoteFactory() = default;
    // Owned by the caller; the window, the player state, the plan and the counts outlive it.
    virtual std::unique_ptr<QObject> makePhoneRemote(TForm1 &form, Mpris::PlayerState &player,
                                                     PlanRun *plan, const CountDisplay *counts) = 0;
};

#define VELMARO_PHONE_REMOTE_FACTORY "org.example.Velmaro.PhoneRemoteFactory/1"
Q_DECLARE_INTERFACE(PhoneRemoteFactory, VELMARO_PHONE_REMOTE_FACTORY)
