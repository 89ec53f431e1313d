#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvant::test {

inline constexpr std::uint32_t kLoopback = 0x7F000001;
inline constexpr const char* kTestCommunity = "testword";

// A free UDP port on loopback, as the kernel hands one out.
std::uint16_t FreeUdpPort();

// A free TCP port on loopback.
std::uint16_t FreeTcpPort();

// Starts `args` (args[0] the program's path) as a child process and waits up to 10 s until it
// prints a line containing "ready"; the child's id, or -1 when it did not get ready (then it
// has been stopped).
pid_t SpawnUntilReady(const std::vector<std::string>& args);
// The same with the child's standard error written to `errorFile` (created or truncated).
pid_t SpawnUntilReady(const std::vector<std::string>& args, const std::string& errorFile);
// Sends SIGTERM, waits for the child and returns its exit status (-1 when it did not exit
// normally); `pid` becomes -1.
int StopChild(pid_t& pid);

// The real kestrel-sim binary as a child process on a free loopback port; ready once it
// has printed its ready line. Stopped with SIGTERM when destroyed.
class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool Start(const std::vector<std::string>& extraArgs = {},
               const std::string& community = kTestCommunity);
    // Sends SIGTERM and returns the exit status (-1 when it did not exit normally).
    int Stop();
    // Before Start: the device's standard error goes to a file of its own, so that what it
    // reports when stopped can be read.
    void KeepReport();
    // After Stop with KeepReport: the round trips per reading the device counted, -1 when it
    // reported none.
    double RoundTripsPerReading() const;
    // Freezes the device (it answers nothing, as one that hangs) and lets it go on.
    void Pause();
    void Resume();
    std::uint16_t Port() const { return port_; }
    std::string Peer() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    bool StartOnce(const std::vector<std::string>& args);

    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string reportFile_;
    bool paused_ = false;
};

}  // namespace quorvant::test
