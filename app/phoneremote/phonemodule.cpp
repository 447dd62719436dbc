// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonemodule.h"

#include "phoneremote.h"

// Handed over as a plain QObject, whose virtual destructor lets the caller destroy the remote
// without knowing its type.
std::unique_ptr<QObject> PhoneModule::makePhoneRemote(TForm1 &form, Mpris::PlayerState &player,
                                                      PlanRun *plan, const CountDisplay *counts)
{
    auto phone = std::make_unique<PhoneRemote>(form, player, plan);
    phone->showCounts(counts);
    return phone;
}
