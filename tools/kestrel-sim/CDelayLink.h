#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace quorvant {

// A slow network in front of the agent: datagrams from clients reach the agent at once, and
// its answers leave for the client a fixed time later. The agent goes on serving meanwhile, so
// requests that cross in flight are answered as a device on a distant link answers them, not
// one after the other. Each client gets its own socket toward the agent, so answers find their
// way back.
class CDelayLink {
public:
    CDelayLink() = default;
    ~CDelayLink();
    CDelayLink(const CDelayLink&) = delete;
    CDelayLink& operator=(const CDelayLink&) = delete;

    // Listens on host:port and forwards to the agent on loopback `agentPort`.
    bool Start(const std::string& host, std::uint16_t port, std::uint16_t agentPort, int delayMs,
               std::string& error);
    void Stop();

    // A loopback UDP port nobody holds right now, for the agent behind the link.
    static std::uint16_t FreeLoopbackPort();

private:
    using Clock = std::chrono::steady_clock;
    struct Client {
        sockaddr_in address{};
        int socket = -1;
        Clock::time_point lastHeard;
    };
    struct Held {
        Clock::time_point due;
        sockaddr_in to{};
        std::vector<std::uint8_t> bytes;
    };

    void Run();
    void ForwardFromClients();
    void HoldAnswer(const Client& client);
    void SendDue();
    Client* ClientFor(const sockaddr_in& address);
    int WaitMs() const;

    int public_ = -1;
    std::uint16_t agentPort_ = 0;
    std::chrono::milliseconds delay_{0};
    std::vector<Client> clients_;
    std::deque<Held> held_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace quorvant
