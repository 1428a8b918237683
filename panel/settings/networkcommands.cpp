/*
 * Runs the board programs that configure the network interface, through board::runCommand and
 * board::startDetached. The Octets form of applyStatic formats the three addresses, runs the
 * ifconfig and route pair twice, then runs sync. The text form first parses all three strictly and
 * runs nothing if any fails. currentAddress scans the interfaces with Qt and returns the IPv4
 * entry seen last.
 */
#include "networkcommands.h"

#include "board.h"

#include <QLoggingCategory>
#include <QNetworkInterface>

Q_LOGGING_CATEGORY(lcNetCmd, "vorel.network")

namespace netcmd {

void applyStatic(const QString &iface, const netaddr::Octets &ip, const netaddr::Octets &mask,
                 const netaddr::Octets &gw)
{
    const QString ipText = netaddr::format(ip);
    const QString maskText = netaddr::format(mask);
    const QString gwText = netaddr::format(gw);
    // The addresses are formatted once, before the loop, and the same argument lists are used in
    // both passes.
    for (int i = 0; i < 2; ++i) {
        board::runCommand(QStringLiteral("ifconfig"), {iface, ipText, QStringLiteral("netmask"), maskText});
        board::runCommand(QStringLiteral("route"),
                          {QStringLiteral("add"), QStringLiteral("default"), QStringLiteral("gw"), gwText});
    }
    syncDisks();
}

bool applyStatic(const QString &iface, const QString &ip, const QString &mask, const QString &gw)
{
    const auto i = netaddr::parseStrict(ip);
    const auto m = netaddr::parseStrict(mask);
    const auto g = netaddr::parseStrict(gw);
    if (!i || !m || !g) {
        // Logs the raw texts as given, before any command could run.
        qCWarning(lcNetCmd) << "refusing network settings that are not dotted addresses:" << ip << mask << gw;
        return false;
    }
    applyStatic(iface, *i, *m, *g);
    return true;
}

void startDhcpClient(const QString &iface)
{
    // Only a failure to start is reported; whether the client gets a lease is not checked here.
    if (!board::startDetached(QStringLiteral("udhcpc"), {QStringLiteral("-b"), QStringLiteral("-i"), iface}))
        qCWarning(lcNetCmd) << "DHCP client did not start";
}

void killDhcpClients()
{
    board::runCommand(QStringLiteral("killall"), {QStringLiteral("-9"), QStringLiteral("udhcpc")});
}

void syncDisks()
{
    board::runCommand(QStringLiteral("sync"), {});
}

std::optional<InterfaceAddress> currentAddress()
{
    std::optional<InterfaceAddress> found;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &ni : interfaces) {
        const auto flags = ni.flags();
        // Interfaces that are down, and loopback interfaces, are skipped; the interface name the
        // other functions take is not used as a filter here.
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &e : ni.addressEntries()) {
            if (e.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            // Each IPv4 entry overwrites the previous one, so the last entry of the last matching
            // interface is returned.
            found = InterfaceAddress{e.ip().toString(), e.netmask().toString()};
        }
    }
    return found;
}

}  // namespace netcmd
