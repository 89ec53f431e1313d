/*
 * Turns alarm options given as names and values into a checked AlarmOptions. ApplyAlarmValue takes
 * one option at a time and looks only at the form of its value, so options may come in any order.
 * Once all are applied, CompleteAlarmOptions checks them against each other, looks up the profile,
 * fills in the queue folder and reads the webhook secret. CheckQuietHours compares the quiet plan
 * with the webhook and the mail recipients. Each of them returns false at the first problem, with
 * the text to show in error.
 */
#include "cli/AlarmOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <type_traits>

#include "core/FixedText.h"
#include "core/RegularFile.h"
#include "limits/ProfileLocator.h"
#include "mail/MailAddressRules.h"

namespace quorvant {

namespace {

// A webhook secret is a line of text; a larger file is not one.
constexpr std::size_t kLongestSecretFile = 4096;

bool ReadSecret(AlarmOptions& options, std::string& error)
{
    if (!ReadPrivateLine(options.secretFile, kLongestSecretFile, options.webhook.secret, error)) {
        error = "--webhook-secret-file " + options.secretFile + ": " + error;
        return false;
    }
    // The message spells out the limit in digits, apart from the constant, so the two have to be
    // changed together.
    if (options.webhook.secret.size() < kShortestWebhookSecret) {
        error = "--webhook-secret-file " + options.secretFile +
                ": the secret on its first line must be at least 16 characters";
        return false;
    }
    return true;
}

// Accepts a value only if the whole text is a number that fits the type: "12s" stops before the
// end and fails, as do an empty text, a leading space and an overflow.
template <class Number>
bool ReadNumber(const std::string& name, const std::string& value, Number& number, const char* what,
                std::string& error)
{
    const char* end = value.data() + value.size();
    const auto result = std::from_chars(value.data(), end, number);
    bool inRange = true;
    // from_chars also reads "inf" and "nan" for floating-point types, so these are refused here
    // together with negative numbers.
    if constexpr (std::is_floating_point_v<Number>) {
        inRange = std::isfinite(number) && number >= 0;
    }
    if (value.empty() || result.ec != std::errc() || result.ptr != end || !inRange) {
        error = name + " needs " + what + ", not '" + value + "'";
        return false;
    }
    return true;
}

// "webhook=23:00-07:00,ops@example.org=22:00-06:00": who, and from when to when.
bool ReadQuietPlan(const std::string& value, QuietPlan& plan, std::string& error)
{
    // A repeated option replaces the earlier plan instead of adding to it.
    plan = QuietPlan{};
    std::size_t begin = 0;
    // The last entry ends at the text's length: the 19 characters of "webhook=23:00-07:00" set
    // begin to 20, which ends the loop. After a trailing comma begin equals the length, so one
    // more, empty entry is read and refused.
    while (begin <= value.size()) {
        const std::size_t comma = std::min(value.find(',', begin), value.size());
        const std::string entry = value.substr(begin, comma - begin);
        begin = comma + 1;
        const std::size_t equals = entry.rfind('=');
        const std::string who =
            equals == std::string::npos ? std::string() : entry.substr(0, equals);
        QuietHours hours;
        if (who.empty()) {
            error =
                "--alarm-quiet needs WHO=HH:MM-HH:MM, WHO the webhook or a mail recipient, "
                "not '" +
                entry + "'";
            return false;
        }
        if (!QuietHours::Parse(entry.substr(equals + 1), hours, error)) {
            error = "--alarm-quiet " + who + ": " + error;
            return false;
        }
        const bool twice = who == "webhook"
                               ? plan.webhook.has_value()
                               : std::any_of(plan.recipients.begin(), plan.recipients.end(),
                                             [&who](const auto& r) { return r.first == who; });
        if (twice) {
            error = "--alarm-quiet names " + who + " twice";
            return false;
        }
        // Any other name is taken as a mail recipient here; CheckQuietHours finds out whether it
        // is one.
        if (who == "webhook") {
            plan.webhook = hours;
        } else {
            plan.recipients.emplace_back(who, hours);
        }
    }
    return true;
}

}  // namespace

bool IsAlarmOption(const std::string& name)
{
    return name == "--profile" || name == "--alarm-reminder" || name == "--webhook" ||
           name == "--webhook-secret-file" || name == "--webhook-ca-file" ||
           name == "--alert-queue" || name == "--alarm-mail-failures" ||
           name == "--alarm-mail-seconds" || name == "--alarm-clock-jump" ||
           name == "--alarm-disk-hours" || name == "--alarm-quiet";
}

// A name that is not in the chain is accepted without effect, so callers ask IsAlarmOption first,
// and a new option has to be added to both.
bool ApplyAlarmValue(const std::string& name, const std::string& value, AlarmOptions& options,
                     std::string& error)
{
    if (value.empty()) {
        error = name + " needs a value";
        return false;
    }
    if (name == "--profile") {
        options.profileName = value;
    } else if (name == "--alarm-reminder") {
        return ReadNumber(name, value, options.reminderSeconds, "whole seconds", error);
    } else if (name == "--alarm-mail-failures") {
        return ReadNumber(name, value, options.health.mail.failuresInARow, "a whole number", error);
    } else if (name == "--alarm-mail-seconds") {
        return ReadNumber(name, value, options.health.mail.failingSeconds, "whole seconds", error);
    } else if (name == "--alarm-clock-jump") {
        return ReadNumber(name, value, options.health.clockJumpSeconds, "whole seconds", error);
    } else if (name == "--alarm-quiet") {
        return ReadQuietPlan(value, options.quiet, error);
    } else if (name == "--alarm-disk-hours") {
        return ReadNumber(name, value, options.health.diskHours, "a number of hours", error);
    } else if (name == "--webhook") {
        options.webhook.url = value;
    } else if (name == "--webhook-secret-file") {
        options.secretFile = value;
    } else if (name == "--webhook-ca-file") {
        options.webhook.caFile = value;
    } else if (name == "--alert-queue") {
        options.queueFolder = value;
    }
    return true;
}

bool CompleteAlarmOptions(AlarmOptions& options, const std::string& logPath, std::string& error)
{
    const bool webhookParts = !options.webhook.url.empty() || !options.secretFile.empty() ||
                              !options.webhook.caFile.empty();
    // The reminder is refused only when it is above 0, so an explicit 0 passes without a profile.
    if (options.profileName.empty() && options.reminderSeconds > 0) {
        error = "--alarm-reminder needs --profile";
        return false;
    }
    if (!options.profileName.empty() && !FindProfile(options.profileName, options.profile, error)) {
        error = "--profile: " + error;
        return false;
    }
    // The default folder lies beside the log and is set even without a webhook: "/data/a.leq"
    // gives "/data/quorvant-alerts", and a bare "a.leq" gives the folder under ".".
    if (options.queueFolder.empty()) {
        const std::filesystem::path folder = std::filesystem::path(logPath).parent_path();
        options.queueFolder =
            ((folder.empty() ? std::filesystem::path(".") : folder) / "quorvant-alerts").string();
    }
    // Without any webhook option the work is done; from here on, address and secret file are both
    // required.
    if (!webhookParts) {
        return true;
    }
    if (options.webhook.url.empty()) {
        error = "--webhook-secret-file and --webhook-ca-file need --webhook";
        return false;
    }
    if (!IsWebhookAddress(options.webhook.url)) {
        error = "--webhook needs an http:// or https:// address";
        return false;
    }
    if (options.secretFile.empty()) {
        error = "--webhook needs --webhook-secret-file: every alert is signed";
        return false;
    }
    // The file is read last, once the other webhook options are known to fit together.
    return ReadSecret(options, error);
}

// Needs the final mail options, so it runs apart from CompleteAlarmOptions. An empty quiet plan
// passes.
bool CheckQuietHours(const AlarmOptions& options, const MailOptions& mail, std::string& error)
{
    if (options.quiet.webhook && options.webhook.url.empty()) {
        error = "--alarm-quiet webhook needs --webhook";
        return false;
    }
    const std::vector<std::string> recipients = SplitAddressList(GetFixedText(mail.record.to));
    for (const auto& [who, hours] : options.quiet.recipients) {
        if (!mail.given ||
            std::find(recipients.begin(), recipients.end(), who) == recipients.end()) {
            error = "--alarm-quiet " + who + ": not a recipient of --mail-to";
            return false;
        }
    }
    return true;
}

}  // namespace quorvant
