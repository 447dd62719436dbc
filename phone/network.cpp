// SPDX-License-Identifier: GPL-3.0-or-later
#include "network.h"

#include <QNetworkInterface>

namespace Phone {

// Gathers the IPv4 addresses and subnets of the interfaces in use, then judges clients against
// them. The result of current() is a snapshot: a later change of network shows only in a new call.
LocalNetwork LocalNetwork::current()
{
    LocalNetwork network;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback())
                continue;
            network.addresses.append(ip);
            // An unknown prefix length comes as a negative number; 32 then admits that one address
            // alone.
            network.subnets.append({ip, entry.prefixLength() < 0 ? 32 : entry.prefixLength()});
        }
    }
    return network;
}

bool LocalNetwork::admits(const QHostAddress &client) const
{
    if (client.isLoopback())
        return true;
    bool ok = false;
    const QHostAddress v4(client.toIPv4Address(&ok));
    if (!ok)
        return false;
    for (const auto &[address, prefix] : subnets) {
        if (v4.isInSubnet(address, prefix))
            return true;
    }
    return false;
}

} // namespace Phone
