/*
 * Relays UDP datagrams between clients and an agent on loopback, delaying only the answers. Start
 * binds the public socket and launches one thread, whose loop polls all sockets, passes requests
 * on, queues answers and sends those that are due. While it runs, only that thread touches the
 * client list and the queue, so they need no lock; Stop joins it before clearing them.
 */
#include "CDelayLink.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace quorvant {

namespace {

// Far more than one program and its dialogs use; the longest silent one makes room.
constexpr std::size_t kMostClients = 64;
// The longest poll may wait, and so roughly how long Stop can be kept waiting for the thread.
constexpr int kStopCheckMs = 100;
// The UDP length field has 16 bits, so no datagram is cut off in a buffer of this size.
constexpr std::size_t kLargestDatagram = 65535;

sockaddr_in Loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

}  // namespace

CDelayLink::~CDelayLink()
{
    Stop();
}

std::uint16_t CDelayLink::FreeLoopbackPort()
{
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (probe < 0) {
        return 0;
    }
    // Port 0 lets the kernel choose a free port, which getsockname then reports. The result stays
    // 0 if a step fails, and closing the probe means the port is not reserved.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(probe);
    return port;
}

bool CDelayLink::Start(const std::string& host, std::uint16_t port, std::uint16_t agentPort,
                       int delayMs, std::string& error)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Accepts dotted addresses only, so a name such as "localhost" is refused before a socket is
    // opened.
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        error = "cannot listen on " + host + ": not an IPv4 address";
        return false;
    }
    public_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (public_ < 0 ||
        ::bind(public_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = "cannot listen on udp:" + host + ":" + std::to_string(port) + ": " +
                std::strerror(errno);
        if (public_ >= 0) {
            ::close(public_);
            public_ = -1;
        }
        return false;
    }
    agentPort_ = agentPort;
    delay_ = std::chrono::milliseconds(delayMs);
    // Must be reset before the thread starts, or a link stopped earlier would leave Run at once.
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void CDelayLink::Stop()
{
    // The thread must end before its sockets are closed. A repeated call finds nothing to join or
    // close; answers still held are dropped.
    if (thread_.joinable()) {
        stop_ = true;
        thread_.join();
    }
    for (Client& client : clients_) {
        ::close(client.socket);
    }
    clients_.clear();
    held_.clear();
    if (public_ >= 0) {
        ::close(public_);
        public_ = -1;
    }
}

void CDelayLink::Run()
{
    std::vector<pollfd> watched;
    while (!stop_) {
        // Rebuilt each round because the client list changes. Slot 0 is the public socket, so
        // client i sits in slot i + 1.
        watched.assign(1, pollfd{public_, POLLIN, 0});
        for (const Client& client : clients_) {
            watched.push_back(pollfd{client.socket, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), WaitMs()) > 0) {
            if ((watched[0].revents & POLLIN) != 0) {
                ForwardFromClients();
            }
            // Clients may have been added above; only the ones polled are looked at.
            for (std::size_t i = 1; i < watched.size() && i <= clients_.size(); ++i) {
                // If a full list made room above, later clients moved down and a slot may belong
                // to a neighbour. HoldAnswer does not block when nothing waits, and an answer
                // missed here is reported by the next poll.
                if ((watched[i].revents & POLLIN) != 0) {
                    HoldAnswer(clients_[i - 1]);
                }
            }
        }
        SendDue();
    }
}

int CDelayLink::WaitMs() const
{
    if (held_.empty()) {
        return kStopCheckMs;
    }
    // The front is due first, as every answer gets the same delay. Rounding up avoids waking just
    // too early: 30.2 ms left waits 31, 250 ms waits 100, and an overdue answer waits 0.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(held_.front().due - Clock::now()).count();
    return static_cast<int>(std::clamp<long>(left, 0, kStopCheckMs));
}

void CDelayLink::ForwardFromClients()
{
    std::vector<std::uint8_t> buffer(kLargestDatagram);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got = ::recvfrom(public_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) {
        return;
    }
    Client* client = ClientFor(from);
    // Without a socket for the client the request is dropped, as a network may lose it.
    if (client != nullptr) {
        ::send(client->socket, buffer.data(), static_cast<std::size_t>(got), MSG_DONTWAIT);
    }
}

CDelayLink::Client* CDelayLink::ClientFor(const sockaddr_in& address)
{
    const Clock::time_point now = Clock::now();
    for (Client& client : clients_) {
        if (SameAddress(client.address, address)) {
            client.lastHeard = now;
            return &client;
        }
    }
    if (clients_.size() == kMostClients) {
        auto oldest = std::min_element(
            clients_.begin(), clients_.end(),
            [](const Client& a, const Client& b) { return a.lastHeard < b.lastHeard; });
        ::close(oldest->socket);
        // Answers already held for this client still go out, since each carries its own copy of
        // the address.
        clients_.erase(oldest);
    }
    Client client{address, ::socket(AF_INET, SOCK_DGRAM, 0), now};
    const sockaddr_in agent = Loopback(agentPort_);
    if (client.socket < 0 ||
        ::connect(client.socket, reinterpret_cast<const sockaddr*>(&agent), sizeof agent) != 0) {
        if (client.socket >= 0) {
            ::close(client.socket);
        }
        return nullptr;
    }
    clients_.push_back(client);
    // Valid only until the list changes again, since adding or erasing can move the clients.
    return &clients_.back();
}

void CDelayLink::HoldAnswer(const Client& client)
{
    Held held{Clock::now() + delay_, client.address, std::vector<std::uint8_t>(kLargestDatagram)};
    const ssize_t got = ::recv(client.socket, held.bytes.data(), held.bytes.size(), MSG_DONTWAIT);
    // An empty datagram gives 0, not a negative value, and is held and passed on like the others.
    if (got < 0) {
        return;
    }
    held.bytes.resize(static_cast<std::size_t>(got));
    held_.push_back(std::move(held));
}

void CDelayLink::SendDue()
{
    const Clock::time_point now = Clock::now();
    while (!held_.empty() && held_.front().due <= now) {
        const Held& held = held_.front();
        ::sendto(public_, held.bytes.data(), held.bytes.size(), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&held.to), sizeof held.to);
        // Removed only after sending, because held refers to this element.
        held_.pop_front();
    }
}

}  // namespace quorvant
