#pragma once
// Board commands that configure the panel's network interface. Every command
// runs as a program with an argument list (never through a shell) and each
// address reaches it as one dotted argument of four numbers 0..255.

#include "netaddress.h"

#include <QString>
#include <optional>

namespace netcmd {

// ifconfig <iface> <ip> netmask <mask>, then route add default gw <gw>; the pair
// twice (the board's driver sometimes drops the first), then sync.
void applyStatic(const QString &iface, const netaddr::Octets &ip, const netaddr::Octets &mask,
                 const netaddr::Octets &gw);
// The same from texts; refuses (returns false, runs nothing) unless all three
// are four numbers 0..255.
bool applyStatic(const QString &iface, const QString &ip, const QString &mask, const QString &gw);

// udhcpc on the interface, in the background (not waited for).
void startDhcpClient(const QString &iface);
// Every running DHCP client, with SIGKILL.
void killDhcpClients();
void syncDisks();

struct InterfaceAddress {
    QString address;
    QString netmask;
};
// The IPv4 address of the interfaces that are up and not loopback; the last one
// found wins. Nothing when none is found.
std::optional<InterfaceAddress> currentAddress();

}  // namespace netcmd
