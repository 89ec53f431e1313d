#pragma once

#include <cstdint>
#include <string>

namespace quorvant {

// What the engine needs of the e-mail notifier: its schedule, and a way to hand it the log file
// and wake its sender.
class IMailWakeHook {
public:
    struct Schedule {
        bool enabled = false;
        bool onlyWhenFinished = false;
        std::uint32_t sendIntervalSeconds = 0;
    };

    virtual ~IMailWakeHook() = default;
    virtual Schedule MailSchedule() const = 0;
    // Clears the retry counter and makes `logFileName` the attachment of the next mail.
    virtual void PrepareMail(const std::string& logFileName) = 0;
    virtual void Wake() = 0;
    // Reading (re)starts: the sent and failed counts begin again at zero.
    virtual void ResetCounters() = 0;
};

}  // namespace quorvant
