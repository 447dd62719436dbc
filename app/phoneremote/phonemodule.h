// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "phonefactory.h"

// The phone remote's module, as the program loads it after the first frame.
class PhoneModule : public QObject, public PhoneRemoteFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VELMARO_PHONE_REMOTE_FACTORY)
    Q_INTERFACES(PhoneRemoteFactory)
public:
    std::unique_ptr<QObject> makePhoneRemote(TForm1 &form, Mpris::PlayerState &player,
                                             PlanRun *plan, const CountDisplay *counts) override;
};
