/*
 * Finds this computer's own IPv4 addresses: one through its host name, kept for the run and used
 * to propose a device address, and a list through its network interfaces, gathered anew on each
 * call.
 */
#include "app/services/LocalAddress.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace quorvant {
namespace {

constexpr std::uint32_t kLoopback = 0x7f000001;

LocalAddress LookUp()
{
    const QString hostName = QHostInfo::localHostName();
    if (hostName.isEmpty()) {
        return {kLoopback, true};
    }
    LocalAddress local;
    for (const QHostAddress& address : QHostInfo::fromName(hostName).addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            local.address = address.toIPv4Address();
            break;
        }
    }
    // The name led only to this machine itself, or to no IPv4 address at all, so there is no
    // network to propose and mayOffer stays false.
    if (local.address == kLoopback || local.address == 0) {
        return local;
    }
    local.mayOffer = QNetworkInterface::allInterfaces().size() > 1;
    return local;
}

}  // namespace

LocalAddress ProgramLocalAddress()
{
    // The first call may block while the host name is resolved.
    static const LocalAddress local = LookUp();
    return local;
}

std::uint32_t OfferedDeviceAddress(std::uint32_t stored, const LocalAddress& local)
{
    if (stored != 0) {
        return stored;
    }
    return local.mayOffer ? (local.address & 0xffffff00u) : 0;
}

QList<QHostAddress> ReachableFromTheNetwork(const QList<QHostAddress>& candidates)
{
    QList<QHostAddress> reachable;
    for (const QHostAddress& address : candidates) {
        // contains() looks at what was accepted so far, so a repeated address keeps its first
        // place.
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() ||
            address.isLinkLocal() || address.isNull() || reachable.contains(address)) {
            continue;
        }
        reachable.append(address);
    }
    return reachable;
}

QList<QHostAddress> LanAddresses()
{
    QList<QHostAddress> candidates;
    for (const QNetworkInterface& network : QNetworkInterface::allInterfaces()) {
        const auto flags = network.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : network.addressEntries()) {
            candidates.append(entry.ip());
        }
    }
    return ReachableFromTheNetwork(candidates);
}

}  // namespace quorvant
