#pragma once

namespace quorvant {

// The main view's own requests, handled in order on the user-interface thread. The values are
// the main view's internal identifiers.
enum class NotificationId {
    StartReadingRequest = 0x401,
    StopReadingRequest = 0x402,
    LogStartStopRequest = 0x403,
    ScheduledStartFailed = 0x404,
    HideSplWindowRequest = 0x405,
    LogRestartRequest = 0x407,
    MailWakeRequest = 0x408,
    EmailSettingsReturned = 0x409,
    LogStopRequest = 0x40a,
    ClearCursorPanesRequest = 0x40b,
};

struct Notification {
    NotificationId id = NotificationId::StartReadingRequest;
    // LogStartStopRequest only.
    bool start = false;
    bool automatic = false;
    bool forced = false;

    bool operator==(const Notification&) const = default;

    static Notification Of(NotificationId id) { return {id}; }
    static Notification LogStart(bool automatic)
    {
        return {NotificationId::LogStartStopRequest, true, automatic, false};
    }
};

}  // namespace quorvant
