#pragma once

#include <cstdint>
#include <string>

#include "alerts/CAlarmChannels.h"
#include "alerts/CHealthAlarms.h"
#include "alerts/WebhookPost.h"
#include "cli/MailOptions.h"
#include "limits/LimitProfile.h"

namespace quorvant {

inline constexpr const char* kAlarmUsage =
    "[--profile NAME|PATH [--alarm-reminder SECONDS]] [--webhook URL --webhook-secret-file PATH "
    "[--webhook-ca-file PATH] [--alert-queue DIR]] [--alarm-mail-failures N] "
    "[--alarm-mail-seconds SECONDS] [--alarm-clock-jump SECONDS] [--alarm-disk-hours H] "
    "[--alarm-quiet WHO=HH:MM-HH:MM[,...]]";

// The alarms of a headless run: a profile watched over the log, each alarm change printed on
// stderr and, with a webhook, posted to it with the station's health alarms (the device silent,
// the log not written, e-mails failing, the clock jumping, the disk filling up).
struct AlarmOptions {
    std::string profileName;
    LimitProfile profile;  // read by CompleteAlarmOptions
    std::uint32_t reminderSeconds = 0;
    WebhookTarget webhook;  // url empty: no webhook
    std::string secretFile;
    std::string queueFolder;  // empty: "quorvant-alerts" beside the log
    // The station's own health alarms; 0 turns one off.
    CHealthAlarms::Thresholds health;
    // --alarm-quiet: the webhook's and mail recipients' quiet hours.
    QuietPlan quiet;

    bool Wanted() const { return !profileName.empty() || !webhook.url.empty(); }
};

bool IsAlarmOption(const std::string& name);
// Takes one option's value; false with the reason.
bool ApplyAlarmValue(const std::string& name, const std::string& value, AlarmOptions& options,
                     std::string& error);
// Reads the profile and the webhook's secret (from a file only its owner may read) and checks
// that the options go together. `logPath` places the default alert queue.
bool CompleteAlarmOptions(AlarmOptions& options, const std::string& logPath, std::string& error);
// Quiet hours name the webhook only with one, and only recipients of the alarm mails.
bool CheckQuietHours(const AlarmOptions& options, const MailOptions& mail, std::string& error);

}  // namespace quorvant
