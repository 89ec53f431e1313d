#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "CDelayLink.h"
#include "CKestrelAgent.h"
#include "KestrelSimOptions.h"

namespace quorvant {

// A simulated Kestrel: an SNMP v1 agent on its own thread serving the device's objects and
// the MIB-2 system group. The SNMP library's agent state is process-wide, so one simulator
// runs per process at a time; it coexists with client sessions in the same process.
class CKestrelSimulator {
public:
    explicit CKestrelSimulator(KestrelSimOptions options);
    ~CKestrelSimulator();
    CKestrelSimulator(const CKestrelSimulator&) = delete;
    CKestrelSimulator& operator=(const CKestrelSimulator&) = delete;

    // Returns once the agent answers, or with `error` set when it cannot.
    bool Start(std::string& error);
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }
    const KestrelSimOptions& Options() const { return options_; }
    // What the device was asked, complete once stopped.
    SimTraffic Traffic() const { return traffic_; }

private:
    // The agent's own address: behind the slow link when there is one.
    KestrelSimOptions AgentOptions(std::uint16_t agentPort) const;

    KestrelSimOptions options_;
    CDelayLink link_;
    SimTraffic traffic_;
    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
};

}  // namespace quorvant
