#include "cli/CServiceNotifier.h"

#include <systemd/sd-daemon.h>

namespace quorvant::cli {

namespace {

// A newline would start another assignment of the message.
std::string OneLine(std::string text)
{
    for (char& character : text) {
        if (character == '\n' || character == '\r') {
            character = ' ';
        }
    }
    return text;
}

void Notify(const std::string& message)
{
    sd_notify(0, message.c_str());
}

}  // namespace

CServiceNotifier::CServiceNotifier()
{
    // Only for this process: WATCHDOG_PID names the one the manager watches.
    std::uint64_t microseconds = 0;
    if (sd_watchdog_enabled(0, &microseconds) > 0) {
        watchdog_ = std::chrono::microseconds(microseconds);
    }
}

void CServiceNotifier::Ready(const std::string& status) const
{
    Notify("READY=1\nSTATUS=" + OneLine(status));
}

void CServiceNotifier::Status(const std::string& status) const
{
    Notify("STATUS=" + OneLine(status));
}

void CServiceNotifier::Ping() const
{
    Notify("WATCHDOG=1");
}

void CServiceNotifier::Stopping(const std::string& status) const
{
    Notify("STOPPING=1\nSTATUS=" + OneLine(status));
}

}  // namespace quorvant::cli
