#pragma once

#include <QHostAddress>
#include <QList>

#include <cstdint>

namespace quorvant {

// The first IPv4 address of this host, and whether the device setup may offer its network
// (with the last byte set to 0) when no device address is stored.
struct LocalAddress {
    std::uint32_t address = 0;  // most significant byte first
    bool mayOffer = false;
};

// Looked up once per run; later calls return the first answer.
LocalAddress ProgramLocalAddress();

// The address the device setup shows first.
std::uint32_t OfferedDeviceAddress(std::uint32_t stored, const LocalAddress& local);

// The addresses other machines on the local network (a phone, say) can reach this computer at:
// the IPv4 addresses of its interfaces that are up, without loopback and link-local ones, in the
// order found, each once.
QList<QHostAddress> LanAddresses();
QList<QHostAddress> ReachableFromTheNetwork(const QList<QHostAddress>& candidates);

}  // namespace quorvant
