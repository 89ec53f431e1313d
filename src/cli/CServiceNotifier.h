#pragma once

#include <chrono>
#include <string>

namespace quorvant::cli {

// What the service manager (a Type=notify unit) hears of the station: that it is ready, what it
// is doing, that it still runs, and that it stops. Without a manager (no NOTIFY_SOCKET) every
// call does nothing.
class CServiceNotifier {
public:
    CServiceNotifier();

    // Zero when the manager watches nothing; else the time after which it counts the process
    // as hung without a ping.
    std::chrono::microseconds WatchdogInterval() const { return watchdog_; }

    void Ready(const std::string& status) const;
    void Status(const std::string& status) const;
    void Ping() const;
    void Stopping(const std::string& status) const;

private:
    std::chrono::microseconds watchdog_{0};
};

}  // namespace quorvant::cli
