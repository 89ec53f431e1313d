#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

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

private:
    KestrelSimOptions options_;
    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
};

}  // namespace quorvant
