// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>

namespace Phone {

// The machine's own IPv4 networks as its interfaces give them: the addresses a phone can reach
// it at and the subnets whose clients are let in. Loopback is always let in.
struct LocalNetwork
{
    QList<QHostAddress> addresses; // up, running, not loopback; the first one is shown
    QList<QPair<QHostAddress, int>> subnets;

    static LocalNetwork current();
    bool admits(const QHostAddress &client) const;
    bool operator==(const LocalNetwork &) const = default;
};

} // namespace Phone
