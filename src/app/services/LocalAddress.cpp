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
    if (local.address == kLoopback || local.address == 0) {
        return local;
    }
    local.mayOffer = QNetworkInterface::allInterfaces().size() > 1;
    return local;
}

}  // namespace

LocalAddress ProgramLocalAddress()
{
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

}  // namespace quorvant
